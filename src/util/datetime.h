// Instants with the UTC offset they were written in, at 100-nanosecond
// precision, and their ISO 8601 text forms.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using UtcTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

class DateTimeOffset {
 public:
  constexpr DateTimeOffset() = default;
  constexpr DateTimeOffset(UtcTime utc, std::chrono::minutes offset) : utc_(utc), offset_(offset) {}

  static DateTimeOffset UtcNow();
  // 0001-01-01T00:00:00+00:00, the earliest instant: "long ago" for expiries and last-refresh times.
  static constexpr DateTimeOffset MinValue() {
    return {UtcTime{Ticks{-621'355'968'000'000'000}}, std::chrono::minutes{0}};
  }
  static DateTimeOffset FromUtc(UtcTime utc) { return {utc, std::chrono::minutes{0}}; }
  // A wall-clock time at the given offset, or in the local zone, where a time in a
  // daylight-saving gap or overlap takes the zone's standard offset.
  static DateTimeOffset FromWall(std::chrono::year_month_day day, Ticks clock, std::chrono::minutes offset);
  static DateTimeOffset FromLocal(std::chrono::year_month_day day, Ticks clock);

  // ISO 8601 only: a date; a date and a time separated by "T" or a space, with
  // optional seconds and fraction; an optional "Z" or +hh:mm / -hh:mm. Without
  // an offset the text is local time (TZ, else the system zone); a local time
  // in a daylight-saving gap or overlap takes the zone's standard offset.
  // A moment outside the years 1 to 9999 (InRange) is refused.
  static std::optional<DateTimeOffset> Parse(std::string_view text);

  constexpr UtcTime Utc() const { return utc_; }
  constexpr std::chrono::minutes Offset() const { return offset_; }
  // Within the years 1 to 9999 both in UTC and on its own clock.
  bool InRange() const;
  // The calendar day on its own clock.
  std::chrono::year_month_day Day() const;

  // The same instant seen at offset zero / in the local zone. The local clock
  // stops at the ends of the years 1 to 9999: an instant beyond is shown as the end.
  DateTimeOffset ToUtc() const { return {utc_, std::chrono::minutes{0}}; }
  DateTimeOffset ToLocal() const;
  // Reads the local zone now, which a thread of its own can do while the main
  // one waits.
  static void PrepareLocalZone();

  // "2026-06-01T09:30:00+02:00"; a fraction only when not zero, without trailing zeros.
  std::string ToIso() const;
  // Always seven fractional digits: "2026-06-01T09:30:00.0000000+02:00".
  std::string ToIso7() const;
  // "yyyy-MM-dd HH:mm" on its own clock / on the local one.
  std::string WallText() const;
  std::string LocalText() const;

  DateTimeOffset operator+(Ticks d) const { return {utc_ + d, offset_}; }
  DateTimeOffset operator-(Ticks d) const { return {utc_ - d, offset_}; }
  // Calendar months on the wall clock of this offset; the day clamps to the month's end.
  DateTimeOffset AddMonths(int months) const;

  friend bool operator==(const DateTimeOffset& a, const DateTimeOffset& b) { return a.utc_ == b.utc_; }
  friend auto operator<=>(const DateTimeOffset& a, const DateTimeOffset& b) { return a.utc_ <=> b.utc_; }

 private:
  UtcTime utc_{};
  std::chrono::minutes offset_{0};
};

// A date and time as a person typed it: either part may be missing, not both.
struct TypedDateTime {
  std::optional<std::chrono::year_month_day> Day;
  std::optional<Ticks> Clock;  // time of day
  std::optional<std::chrono::minutes> Offset;
};

// The invariant culture's forms that people type. The day: 2026-10-19, 2026/10/19,
// month first 10/19/2026, or with an English month name (19 Oct 2026, Oct 19, 2026,
// October 19 2026). The time, after a blank or (ISO) a "T": 9:30, 09:30:00, seconds with
// a fraction, 9:30 PM. Then "Z" or an offset (+02:00, +0200, +02), also after a blank.
// A slashed day with the year last is always month first: 1/5/2026 is January 5.
// Refused: impossible days and times, and two-digit years.
std::optional<TypedDateTime> ParseTyped(std::string_view text);

// Offset of the local zone at the given instant.
std::chrono::minutes LocalOffsetAt(UtcTime utc);

// Clock used by everything that asks for "now"; tests inject their own.
using Clock = std::function<DateTimeOffset()>;

}  // namespace zorv
