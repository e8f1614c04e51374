/*
 * Converts instants held as UTC ticks plus a minute offset to and from text. `LocalAt` asks the C
 * library for the local offset and daylight flag at a given second. `Parse` reads strict ISO 8601,
 * and `FromLocal` resolves offset-less times, choosing the standard offset in gaps and overlaps.
 * `ParseTyped` runs a small cursor (`Typed`) through day readers, a time reader and an offset
 * reader, each advancing only past what it accepts. `Format` builds the ISO text shared by
 * `ToIso`, `ToIso7` and `WallText`.
 */
#include "util/datetime.h"

#include <date/date.h>

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace zorv {
namespace {

using std::chrono::minutes;

// 0001-01-01T00:00:00 and 9999-12-31T23:59:59.9999999, the first and last moment any clock shows.
constexpr Ticks kFirst = DateTimeOffset::MinValue().Utc().time_since_epoch();
// The first tick of year 10000, minus one tick.
constexpr Ticks kLast = std::chrono::sys_days{std::chrono::year{10000} / 1 / 1}.time_since_epoch() - Ticks{1};

// The local zone is the C library's: TZ as the rest of the system reads it
// (a zone name, ":name" or a POSIX rule), else /etc/localtime, else UTC. It
// reads one zone file, where a full zone database would read them all.
struct ZoneAt {
  std::chrono::seconds offset;
  bool daylight;
};

// `tm_gmtoff` is the offset in seconds east of UTC; `tm_isdst` is negative when unknown, which
// counts as not daylight.
std::optional<ZoneAt> LocalAt(std::chrono::sys_seconds utc) {
  const time_t t = static_cast<time_t>(utc.time_since_epoch().count());
  struct tm parts {};
  if (!localtime_r(&t, &parts)) return std::nullopt;  // beyond the years the C library counts
  return ZoneAt{std::chrono::seconds{parts.tm_gmtoff}, parts.tm_isdst > 0};
}

// Succeeds only on exactly n ASCII digits at `pos`; `value` may be left half-built on failure.
bool Digits(std::string_view s, size_t pos, size_t n, int& value) {
  if (pos + n > s.size()) return false;
  value = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[pos + k];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Meant for 0 to 99; offsets stay within that because `Parse` caps hours at 14.
std::string Two(int v) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + v / 10);
  s[1] = static_cast<char>('0' + v % 10);
  return s;
}

std::string FormatOffset(minutes offset) {
  int total = static_cast<int>(offset.count());
  // -330 minutes gives "-05:30"; zero gives "+00:00".
  std::string out(1, total < 0 ? '-' : '+');
  total = std::abs(total);
  out += Two(total / 60);
  out += ':';
  out += Two(total % 60);
  return out;
}

// Works on the wall clock (UTC plus offset), so the printed fields match the printed offset.
std::string Format(const DateTimeOffset& v, int fraction_digits /* -1: trimmed */) {
  auto wall = v.Utc() + v.Offset();
  auto day = date::floor<date::days>(wall);
  date::year_month_day ymd{day};
  date::hh_mm_ss<Ticks> tod{wall - day};
  char buf[40];
  // `%04d` gives four digits for every year that `InRange` accepts, which `WallText` relies on.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                static_cast<int>(tod.seconds().count()));
  std::string out = buf;
  int64_t frac = tod.subseconds().count();
  // Ticks are 100 ns, so seven digits are the whole fraction: 5,000,000 prints "5000000" and,
  // trimmed, "5".
  if (fraction_digits == 7 || frac != 0) {
    char f[16];
    std::snprintf(f, sizeof f, "%07lld", static_cast<long long>(frac));
    std::string digits = f;
    if (fraction_digits < 0) {
      while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    out += '.';
    out += digits;
  }
  out += FormatOffset(v.Offset());
  return out;
}

}  // namespace

std::chrono::minutes LocalOffsetAt(UtcTime utc) {
  const std::optional<ZoneAt> at = LocalAt(std::chrono::floor<std::chrono::seconds>(utc));
  // Falls back to UTC when the C library cannot place the instant.
  return at ? std::chrono::duration_cast<minutes>(at->offset) : minutes{0};
}

DateTimeOffset DateTimeOffset::UtcNow() {
  return FromUtc(std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now()));
}

void DateTimeOffset::PrepareLocalZone() { tzset(); }

DateTimeOffset DateTimeOffset::ToLocal() const {
  const minutes offset = LocalOffsetAt(utc_);
  // Clamping the wall clock and then subtracting the offset moves an instant beyond the years 1 to
  // 9999 to the shown end.
  const Ticks wall = std::clamp((utc_ + offset).time_since_epoch(), kFirst, kLast);
  return {UtcTime{wall - offset}, offset};
}

bool DateTimeOffset::InRange() const {
  auto within = [](Ticks t) { return kFirst <= t && t <= kLast; };
  return within(utc_.time_since_epoch()) && within((utc_ + offset_).time_since_epoch());
}

std::chrono::year_month_day DateTimeOffset::Day() const {
  return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(utc_ + offset_)};
}

std::string DateTimeOffset::ToIso() const { return Format(*this, -1); }
std::string DateTimeOffset::ToIso7() const { return Format(*this, 7); }

std::string DateTimeOffset::WallText() const {
  const std::string iso = ToIso();
  // Takes "yyyy-MM-dd" and "HH:mm" from the fixed positions of the ISO text.
  return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

std::string DateTimeOffset::LocalText() const { return ToLocal().WallText(); }

// Jan 31 plus one month clamps to Feb 28 (29 in a leap year); the time of day and offset stay the
// same.
DateTimeOffset DateTimeOffset::AddMonths(int months) const {
  auto wall = utc_ + offset_;
  auto day = date::floor<date::days>(wall);
  auto tod = wall - day;
  date::year_month_day ymd{day};
  date::year_month ym = date::year_month{ymd.year(), ymd.month()} + date::months{months};
  date::day last = date::year_month_day_last{ym.year(), date::month_day_last{ym.month()}}.day();
  date::day d = ymd.day() > last ? last : ymd.day();
  auto new_wall = date::sys_days{ym.year() / ym.month() / d} + tod;
  return {std::chrono::time_point_cast<Ticks>(new_wall - offset_), offset_};
}

std::optional<DateTimeOffset> DateTimeOffset::Parse(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  int y, mo, d, h = 0, mi = 0, sec = 0;
  int64_t frac = 0;
  if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d))
    return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                  std::chrono::day{static_cast<unsigned>(d)}};
  // Refuses days like 2026-02-30.
  if (!ymd.ok()) return std::nullopt;
  size_t pos = 10;
  // A bare date leaves the clock at midnight.
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't' || s[pos] == ' ')) {
    if (!Digits(s, pos + 1, 2, h) || pos + 3 >= s.size() + 0 || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, mi))
      return std::nullopt;
    pos += 6;
    if (pos < s.size() && s[pos] == ':') {
      if (!Digits(s, pos + 1, 2, sec)) return std::nullopt;
      pos += 3;
      if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        ++pos;
        size_t start = pos;
        // The first fraction digit counts tenths of a second, 1,000,000 ticks; digits after the
        // seventh are read but add nothing.
        int64_t scale = 1'000'000;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
          if (scale > 0) frac += (s[pos] - '0') * scale;
          scale /= 10;
          ++pos;
        }
        if (pos == start) return std::nullopt;
      }
    }
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
  }
  const Ticks clock = std::chrono::hours{h} + minutes{mi} + std::chrono::seconds{sec} + Ticks{frac};
  auto in_range = [](const DateTimeOffset& v) { return v.InRange() ? std::optional(v) : std::nullopt; };
  // No zone text means local time.
  if (pos == s.size()) return in_range(FromLocal(ymd, clock));
  minutes offset{0};
  if (s[pos] == 'Z' || s[pos] == 'z') {
    if (pos + 1 != s.size()) return std::nullopt;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh, om;
    // Only the exact "+hh:mm" form, up to +14:59; "+0200" is refused here.
    if (s.size() != pos + 6 || !Digits(s, pos + 1, 2, oh) || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, om) ||
        oh > 14 || om > 59)
      return std::nullopt;
    offset = minutes{oh * 60 + om};
    if (s[pos] == '-') offset = -offset;
  } else {
    return std::nullopt;
  }
  return in_range(FromWall(ymd, clock, offset));
}

DateTimeOffset DateTimeOffset::FromWall(std::chrono::year_month_day day, Ticks clock, minutes offset) {
  const Ticks wall = std::chrono::sys_days{day}.time_since_epoch() + clock;
  return {UtcTime{wall - offset}, offset};
}

DateTimeOffset DateTimeOffset::FromLocal(std::chrono::year_month_day day, Ticks clock) {
  using std::chrono::hours;
  using std::chrono::seconds;
  // Seconds are enough, since the zone lookups work on whole seconds.
  const std::chrono::sys_seconds wall{
      std::chrono::floor<seconds>(std::chrono::sys_days{day}.time_since_epoch() + clock)};
  // The offsets a day before and a day after: no zone changes twice within two days.
  const std::optional<ZoneAt> before = LocalAt(wall - hours{24});
  const std::optional<ZoneAt> after = LocalAt(wall + hours{24});
  // If either side is beyond the C library's years, the time is read as UTC.
  if (!before || !after) return FromWall(day, clock, minutes{0});
  // An offset holds when the instant it gives is seen at that same offset.
  auto holds = [&](const ZoneAt& z) {
    const std::optional<ZoneAt> seen = LocalAt(wall - z.offset);
    return seen && seen->offset == z.offset;
  };
  const bool before_holds = holds(*before);
  const bool after_holds = holds(*after);
  const ZoneAt* chosen;
  // With one offset on both sides, before is chosen (when it fails too, it falls back to before as
  // well). When exactly one holds, that one is chosen.
  if (before->offset == after->offset || before_holds != after_holds) {
    chosen = before_holds || !after_holds ? &*before : &*after;
  } else {
    // Gap (neither holds) or overlap (both do): the zone's standard offset.
    chosen = !before->daylight ? &*before : &*after;
  }
  return FromWall(day, clock, std::chrono::duration_cast<minutes>(chosen->offset));
}

namespace {

constexpr std::string_view kMonthNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};

// A left-to-right reader of one typed date and time.
class Typed {
 public:
  explicit Typed(std::string_view text) : s_(text) {}

  bool AtEnd() const { return pos_ == s_.size(); }

  bool Blanks() {
    const size_t start = pos_;
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    return pos_ > start;
  }

  bool Take(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
    return false;
  }

  bool TakeIgnoringCase(char lower) {
    // OR-ing 0x20 folds ASCII upper-case letters to lower case; pass only a lower-case letter.
    if (pos_ < s_.size() && (s_[pos_] | 0x20) == lower) return ++pos_, true;
    return false;
  }

  // Exactly n digits, whatever follows them.
  std::optional<int> Fixed(size_t n) {
    int value = 0;
    for (size_t k = 0; k < n; ++k) {
      if (pos_ + k >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_ + k]))) return std::nullopt;
      value = value * 10 + (s_[pos_ + k] - '0');
    }
    pos_ += n;
    return value;
  }

  // min to max digits, no more.
  std::optional<int> Number(size_t min, size_t max) {
    size_t n = 0;
    int value = 0;
    // It can read one digit past `max` so that a longer number is refused rather than split.
    while (pos_ + n < s_.size() && n <= max && std::isdigit(static_cast<unsigned char>(s_[pos_ + n])))
      value = value * 10 + (s_[pos_ + n++] - '0');
    if (n < min || n > max) return std::nullopt;
    pos_ += n;
    return value;
  }

  // An English month name, whole or its first three letters, in any case.
  std::optional<unsigned> Month() {
    size_t n = 0;
    while (pos_ + n < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_ + n]))) ++n;
    const std::string word = Lower(s_.substr(pos_, n));
    for (unsigned m = 0; m < 12; ++m)
      if (word == kMonthNames[m] || word == kMonthNames[m].substr(0, 3)) {
        pos_ += n;
        return m + 1;
      }
    return std::nullopt;
  }

  bool NextIsDigit() const { return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])); }

  size_t Mark() const { return pos_; }
  void Reset(size_t mark) { pos_ = mark; }

 private:
  static std::string Lower(std::string_view word) {
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

std::optional<std::chrono::year_month_day> MakeDay(int year, unsigned month, unsigned day) {
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  // `ok()` does not refuse year 0 or negative years, so they are refused here.
  if (year < 1 || !ymd.ok()) return std::nullopt;
  return ymd;
}

// Numbers first: 2026-10-19, 2026/10/19, 10/19/2026 (month first) or 19 Oct 2026. `iso` tells whether a "T" may follow.
std::optional<std::chrono::year_month_day> NumericDay(Typed& in, bool& iso) {
  const size_t start = in.Mark();
  if (auto year = in.Number(4, 4)) {
    // A separator must be present, and the same one must follow the month.
    const char separator = in.Take('-') ? '-' : in.Take('/') ? '/' : '\0';
    auto month = separator ? in.Number(1, 2) : std::nullopt;
    if (!month || !in.Take(separator)) return std::nullopt;
    auto day = in.Number(1, 2);
    // Only the dash form lets a "T" start the time.
    iso = separator == '-';
    return day ? MakeDay(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) : std::nullopt;
  }
  auto first = in.Number(1, 2);
  if (!first) return std::nullopt;
  if (in.Take('/')) {
    auto day = in.Number(1, 2);
    if (!day || !in.Take('/')) return std::nullopt;
    auto year = in.Number(4, 4);
    if (!year) return std::nullopt;
    return MakeDay(*year, static_cast<unsigned>(*first), static_cast<unsigned>(*day));
  }
  // "19 Oct 2026": day, blanks, month name, blanks, year.
  if (in.Blanks())
    if (auto month = in.Month()) {
      auto year = in.Blanks() ? in.Number(4, 4) : std::nullopt;
      return year ? MakeDay(*year, *month, static_cast<unsigned>(*first)) : std::nullopt;
    }
  // Restoring the cursor tells `ParseTyped` that nothing was read as a day, so "9:30" is read as a
  // time.
  in.Reset(start);  // a time of day alone
  return std::nullopt;
}

// Oct 19, 2026 or October 19 2026.
std::optional<std::chrono::year_month_day> NamedDay(Typed& in) {
  auto month = in.Month();
  auto day = month && in.Blanks() ? in.Number(1, 2) : std::nullopt;
  if (!day) return std::nullopt;
  const bool comma = in.Take(',');
  // The comma may stand alone ("Oct 19,2026") or be followed by blanks.
  auto year = in.Blanks() || comma ? in.Number(4, 4) : std::nullopt;
  return year ? MakeDay(*year, *month, static_cast<unsigned>(*day)) : std::nullopt;
}

// 9:30, 09:30:00, 09:30:00.5, 9:30 PM.
std::optional<Ticks> TimeOfDay(Typed& in) {
  auto hours = in.Number(1, 2);
  auto minutes = hours && in.Take(':') ? in.Number(2, 2) : std::nullopt;
  if (!minutes || *minutes > 59) return std::nullopt;
  int seconds = 0;
  Ticks fraction{0};
  if (in.Take(':')) {
    auto s = in.Number(2, 2);
    if (!s || *s > 59) return std::nullopt;
    seconds = *s;
    // Unlike `Parse`, this takes only a dot and keeps every digit's weight until `scale` reaches
    // zero.
    if (in.Take('.')) {
      if (!in.NextIsDigit()) return std::nullopt;
      int64_t scale = 1'000'000;
      while (auto digit = in.Fixed(1)) {
        fraction += Ticks{*digit * scale};
        scale /= 10;
      }
    }
  }
  // Blanks before AM/PM are consumed only when AM or PM follows; otherwise the cursor goes back so
  // the caller sees them.
  const size_t before = in.Mark();
  in.Blanks();
  const bool am = in.TakeIgnoringCase('a'), pm = !am && in.TakeIgnoringCase('p');
  if ((am || pm) && !in.TakeIgnoringCase('m')) return std::nullopt;
  if (am || pm) {
    // 12 AM becomes 0, 12 PM stays 12, and 9 PM becomes 21.
    if (*hours < 1 || *hours > 12) return std::nullopt;
    *hours = *hours % 12 + (pm ? 12 : 0);
  } else {
    in.Reset(before);
  }
  if (*hours > 23) return std::nullopt;
  return std::chrono::hours{*hours} + std::chrono::minutes{*minutes} + std::chrono::seconds{seconds} + fraction;
}

// Z, +02:00, +0200 or +02; at most 14 hours.
std::optional<minutes> ZoneOffset(Typed& in) {
  if (in.TakeIgnoringCase('z')) return minutes{0};
  const bool minus = in.Take('-');
  if (!minus && !in.Take('+')) return std::nullopt;
  auto hours = in.Fixed(2);
  if (!hours) return std::nullopt;
  int mins = 0;
  // "+0200" has its minutes straight after the hours; "+02" has none.
  if (in.Take(':') || in.NextIsDigit()) {
    auto m = in.Fixed(2);
    if (!m || *m > 59) return std::nullopt;
    mins = *m;
  }
  const int total = *hours * 60 + mins;
  // +14:00 is the largest; "+14:30" is refused.
  if (total > 14 * 60) return std::nullopt;
  return minutes{minus ? -total : total};
}

}  // namespace

std::optional<TypedDateTime> ParseTyped(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  Typed in(text);
  TypedDateTime typed;
  bool iso = false;
  if (in.NextIsDigit()) {
    const size_t start = in.Mark();
    typed.Day = NumericDay(in, iso);
    // A failure after the cursor moved means a malformed day; an untouched cursor means the text
    // starts with a time.
    if (!typed.Day && in.Mark() != start) return std::nullopt;
  } else {
    typed.Day = NamedDay(in);
    if (!typed.Day) return std::nullopt;
  }
  // A time follows a day after blanks, or after a "T" in the ISO form.
  const bool spaced = in.Blanks();
  // With no day, the time must start here. With a day, it may follow blanks or an ISO "T".
  if (!typed.Day || spaced || (iso && in.TakeIgnoringCase('t'))) {
    if (in.NextIsDigit()) {
      typed.Clock = TimeOfDay(in);
      if (!typed.Clock) return std::nullopt;
      in.Blanks();
    } else if (!typed.Day || !spaced) {
      return std::nullopt;
    }
  }
  if (!in.AtEnd()) {
    typed.Offset = ZoneOffset(in);
    // The offset must end the text; "+02:00 x" is refused.
    if (!typed.Offset || !in.AtEnd()) return std::nullopt;
  }
  return typed;
}

}  // namespace zorv
