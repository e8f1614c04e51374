#include "util/datetime.h"

#include <date/date.h>
#include <date/tz.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace zorv {
namespace {

using std::chrono::minutes;

// The zone named by TZ (as the rest of Linux honours it), else the system zone;
// UTC when neither can be found.
const date::time_zone* LocalZone() {
  static const date::time_zone* zone = []() -> const date::time_zone* {
    try {
      if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view name = tz;
        if (name.front() == ':') name.remove_prefix(1);
        try {
          return date::locate_zone(name);
        } catch (...) {
        }
        if (name == "UTC" || name == "UTC0" || name == "GMT" || name == "GMT0") return nullptr;
      }
      return date::current_zone();
    } catch (...) {
      return nullptr;
    }
  }();
  return zone;
}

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

std::string Two(int v) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + v / 10);
  s[1] = static_cast<char>('0' + v % 10);
  return s;
}

std::string FormatOffset(minutes offset) {
  int total = static_cast<int>(offset.count());
  std::string out(1, total < 0 ? '-' : '+');
  total = std::abs(total);
  out += Two(total / 60);
  out += ':';
  out += Two(total % 60);
  return out;
}

std::string Format(const DateTimeOffset& v, int fraction_digits /* -1: trimmed */) {
  auto wall = v.Utc() + v.Offset();
  auto day = date::floor<date::days>(wall);
  date::year_month_day ymd{day};
  date::hh_mm_ss<Ticks> tod{wall - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                static_cast<int>(tod.seconds().count()));
  std::string out = buf;
  int64_t frac = tod.subseconds().count();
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
  const date::time_zone* zone = LocalZone();
  if (!zone) return minutes{0};
  auto info = zone->get_info(date::floor<std::chrono::seconds>(utc));
  return std::chrono::duration_cast<minutes>(info.offset);
}

DateTimeOffset DateTimeOffset::UtcNow() {
  return FromUtc(std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now()));
}

void DateTimeOffset::PrepareLocalZone() { LocalZone(); }

DateTimeOffset DateTimeOffset::ToLocal() const { return {utc_, LocalOffsetAt(utc_)}; }

std::string DateTimeOffset::ToIso() const { return Format(*this, -1); }
std::string DateTimeOffset::ToIso7() const { return Format(*this, 7); }

std::string DateTimeOffset::LocalText() const {
  std::string iso = ToLocal().ToIso();
  return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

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
  date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)}, date::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  size_t pos = 10;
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
  auto wall = date::local_days{ymd} + std::chrono::hours{h} + minutes{mi} + std::chrono::seconds{sec} + Ticks{frac};
  if (pos == s.size()) {
    // Local time.
    const date::time_zone* zone = LocalZone();
    minutes offset{0};
    if (zone) {
      auto info = zone->get_info(date::floor<std::chrono::seconds>(wall));
      switch (info.result) {
        case date::local_info::unique:
          offset = std::chrono::duration_cast<minutes>(info.first.offset);
          break;
        default: {
          // Gap or overlap: the zone's standard (non-daylight) offset.
          const auto& standard = info.first.save == minutes{0} ? info.first : info.second;
          offset = std::chrono::duration_cast<minutes>(standard.offset);
        }
      }
    }
    UtcTime utc{wall.time_since_epoch() - offset};
    return DateTimeOffset(utc, offset);
  }
  minutes offset{0};
  if (s[pos] == 'Z' || s[pos] == 'z') {
    if (pos + 1 != s.size()) return std::nullopt;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh, om;
    if (s.size() != pos + 6 || !Digits(s, pos + 1, 2, oh) || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, om) ||
        oh > 14 || om > 59)
      return std::nullopt;
    offset = minutes{oh * 60 + om};
    if (s[pos] == '-') offset = -offset;
  } else {
    return std::nullopt;
  }
  UtcTime utc{wall.time_since_epoch() - offset};
  return DateTimeOffset(utc, offset);
}

}  // namespace zorv
