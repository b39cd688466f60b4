/*
 * Turns build settings into a checked Updater, asks the feed for a release and installs its
 * package. Both commands take the same path: configure_updater validates key and endpoints, then
 * check fetches and parses the release document and compares versions. The install command repeats
 * that check instead of reusing an earlier answer, then downloads into memory, verifies the
 * signature and only then calls the install step. Nothing is kept between commands, so the
 * expected version passed by the caller is the only link between what was shown and what gets
 * installed.
 */
#include "main/update/updater.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "context/semver.h"
#include "main/update/minisign.h"
#include "support/json_writer.h"
#include "support/unicode.h"
#include "support/url.h"
#include "support/utf8.h"

namespace tessarka {
namespace {

// Keeps the last two decimal digits: 7 gives "07" and 123 gives "23".
std::string two_digits(unsigned v) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + v / 10 % 10);
    s[1] = static_cast<char>('0' + v % 10);
    return s;
}

std::string date_debug(const std::optional<ReleaseDate>& date) {
    return date ? fmt::format("Some({})", date->text()) : "None";
}

// Notes made only of white space count as absent, but just for the log line; the caller still
// receives them unchanged.
bool has_visible_text(const std::optional<std::string>& notes) {
    return notes && !trim_white_space(*notes).empty();
}

// The release document of the feed, reduced to what the updater uses.
struct Release {
    SemVer version;
    std::optional<std::string> notes;
    std::optional<ReleaseDate> date;
    std::string url;
    std::string signature;
};

// Reduces the document to the entry for one target; other platforms are not looked at. Notes and
// pub_date may be absent or null, but a wrong type in either rejects the whole release, which
// makes check move on to the next endpoint.
Result<Release> parse_release(std::string_view body, const std::string& target) {
    const Err invalid("The update feed did not answer a valid release document");
    // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
    // line tests.
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return invalid;
    Release r;
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_string()) {
        return Err("The update feed's release document has no version");
    }
    auto parsed = SemVer::parse(version->get_ref<const std::string&>());
    if (!parsed)
        return Err(fmt::format("The update feed's version {} is not a semantic version",
                               version->get_ref<const std::string&>()));
    r.version = std::move(*parsed);
    if (const auto notes = doc.find("notes"); notes != doc.end() && !notes->is_null()) {
        if (!notes->is_string()) return Err("The update feed's release notes are not a text");
        r.notes = notes->get<std::string>();
    }
    if (const auto date = doc.find("pub_date"); date != doc.end() && !date->is_null()) {
        // d stays empty both for a value that is not a string and for text that does not parse, so
        // one message covers both.
        std::optional<ReleaseDate> d;
        if (date->is_string()) d = ReleaseDate::parse_rfc3339(date->get_ref<const std::string&>());
        if (!d) return Err("The update feed's pub_date is not an RFC 3339 date-time");
        r.date = *d;
    }
    const auto platforms = doc.find("platforms");
    if (platforms == doc.end() || !platforms->is_object())
        return Err("The update feed's release document has no platforms");
    const auto entry = platforms->find(target);
    if (entry == platforms->end() || !entry->is_object()) {
        return Err(fmt::format("The update feed offers no package for the platform {}", target));
    }
    const auto url = entry->find("url");
    const auto sig = entry->find("signature");
    if (url == entry->end() || !url->is_string() || sig == entry->end() || !sig->is_string()) {
        return Err(fmt::format("The update feed's entry for {} lacks its url or signature", target));
    }
    r.url = url->get<std::string>();
    r.signature = sig->get<std::string>();
    return r;
}

// Leaves https_only on and the total timeout at no limit. check adds a total timeout for the feed,
// while the download turns https_only off and is bounded by the connect and stall timeouts.
HttpGetOptions http_options(const UpdaterConfig& config, std::string what, std::string accept) {
    HttpGetOptions o;
    o.accept = std::move(accept);
    o.user_agent = fmt::format("tessarka-updater/{}", config.app_version);
    o.ca_file = config.ca_file;
    o.connect_timeout = config.connect_timeout;
    o.stall_timeout = config.stall_timeout;
    o.what = std::move(what);
    return o;
}

}  // namespace

// ---- Dates --------------------------------------------------------------------------------

std::optional<ReleaseDate> ReleaseDate::parse_rfc3339(std::string_view s) {
    // Reads exactly n digits at a fixed position. A range running past the end answers none, so
    // short input is refused without reading outside the text.
    auto digits = [&](std::size_t at, std::size_t n) -> std::optional<unsigned> {
        if (at + n > s.size()) return std::nullopt;
        unsigned v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            v = v * 10 + static_cast<unsigned>(s[i] - '0');
        }
        return v;
    };
    auto is = [&](std::size_t at, char c) { return at < s.size() && s[at] == c; };
    // Positions follow the fixed layout "2025-01-15T09:05:00": year at 0, month at 5, day at 8,
    // hour at 11, minute at 14, second at 17. The separators between them are tested below.
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !is(4, '-') || !is(7, '-') ||
        !(is(10, 'T') || is(10, 't') || is(10, ' ')) || !is(13, ':') || !is(16, ':')) {
        return std::nullopt;
    }
    // February has 29 here; the leap-year test further down refuses the 29th in other years.
    static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range is tested first because the month then indexes kDays.
    if (*month < 1 || *month > 12 || *day < 1 || *day > kDays[*month - 1] || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    // 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*month == 2 && *day == 29 && !leap) return std::nullopt;

    ReleaseDate d;
    d.year = *year, d.month = *month, d.day = *day, d.hour = *hour, d.minute = *minute, d.second = *second;
    // 19 is the length of the part up to the seconds; a fraction and then the offset follow.
    std::size_t pos = 19;
    if (is(pos, '.')) {
        ++pos;
        const std::size_t start = pos;
        std::uint32_t nanos = 0;
        std::size_t used = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Digits after the ninth are consumed but dropped, which keeps nanos below one billion
            // and within 32 bits.
            if (used < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(s[pos] - '0'), ++used;
            ++pos;
        }
        // A point without a digit after it is refused.
        if (pos == start) return std::nullopt;
        // Scales a short fraction up to nanoseconds: ".5" reads as 5 with one digit used, and
        // eight more zeros make 500000000.
        for (; used < 9; ++used) nanos *= 10;
        d.nanosecond = nanos;
    }
    // Z leaves the offset at its default of zero.
    if (is(pos, 'Z') || is(pos, 'z')) {
        ++pos;
    } else if (is(pos, '+') || is(pos, '-')) {
        const int sign = s[pos] == '-' ? -1 : 1;
        const auto oh = digits(pos + 1, 2), om = digits(pos + 4, 2);
        if (!oh || !om || !is(pos + 3, ':') || *oh > 23 || *om > 59) return std::nullopt;
        // "+08:00" gives 28800 and "-05:30" gives -19800.
        d.offset_seconds = sign * static_cast<std::int32_t>(*oh * 3600 + *om * 60);
        pos += 6;
    } else {
        // A time without Z or a numeric offset is refused.
        return std::nullopt;
    }
    // Anything left after the offset makes the whole text invalid.
    if (pos != s.size()) return std::nullopt;
    return d;
}

std::string ReleaseDate::text() const {
    std::string out;
    const std::int64_t y = year;
    // A sign appears only outside the four-digit range: 12025 becomes "+12025", while 87 is padded
    // to "0087".
    if (y < 0 || y > 9999) out += y < 0 ? '-' : '+';
    std::string ys = std::to_string(y < 0 ? -y : y);
    if (ys.size() < 4) ys.insert(0, 4 - ys.size(), '0');
    // The hour is the one time field written without padding, so nine o'clock is "9:05:00".
    out += fmt::format("{}-{}-{} {}:{}:{}.", ys, two_digits(month), two_digits(day), hour, two_digits(minute),
                       two_digits(second));
    std::string frac = std::to_string(nanosecond);
    // Pads to nine places, then drops trailing zeros but keeps one digit: 500000000 ends as "5", 5
    // as "000000005" and 0 as "0". The value must have at most nine digits, or the subtraction
    // would wrap; parse_rfc3339 ensures that.
    frac.insert(0, 9 - frac.size(), '0');
    while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
    out += frac + " ";
    // The sign is written separately, so the divisions work on the absolute value: -19800 becomes
    // "-05:30:00".
    const std::int32_t off = offset_seconds < 0 ? -offset_seconds : offset_seconds;
    out += offset_seconds < 0 ? '-' : '+';
    out += fmt::format("{}:{}:{}", two_digits(static_cast<unsigned>(off / 3600)),
                       two_digits(static_cast<unsigned>(off / 60 % 60)),
                       two_digits(static_cast<unsigned>(off % 60)));
    return out;
}

// ---- Configuration ------------------------------------------------------------------------

std::string join_public_key_lines(std::string_view key) {
    // "ab \r\n cd" becomes "abcd". The result serves the log preview only; the key parser gets the
    // text with its line breaks.
    std::string joined;
    while (!key.empty()) {
        const auto nl = key.find('\n');
        std::string_view line = key.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        joined.append(trim_white_space(line));
        if (nl == std::string_view::npos) break;
        key.remove_prefix(nl + 1);
    }
    return joined;
}

Result<std::vector<url::Url>> parse_updater_endpoints(std::string_view list) {
    std::vector<url::Url> endpoints;
    std::size_t pos = 0;
    // pos may equal the size, as after a trailing comma; that gives one last empty piece, which is
    // skipped like the one in "x,,y".
    while (pos <= list.size()) {
        const auto end = list.find_first_of(",\n", pos);
        const std::string_view piece = trim_white_space(
            list.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (!piece.empty()) {
            auto url = url::parse(piece);
            if (!url) return Err(std::move(url).error());
            endpoints.push_back(std::move(url).value());
        }
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return endpoints;
}

// Target, timeouts and install hooks are not build settings and keep their defaults.
UpdaterConfig compiled_updater_config(const CompiledConfig& config) {
    UpdaterConfig c;
    c.app_version = config.version;
    c.pubkey_setting = config.updater.pubkey;
    c.endpoints_setting = config.updater.endpoints_text;
    c.default_endpoints = std::string(kDefaultUpdateEndpoints);
    return c;
}

// Logs the settings before judging the endpoints, so a refused configuration can still be read in
// the log. One endpoint that is not https rejects the whole list rather than being skipped.
Result<Updater> configure_updater(const UpdaterConfig& config, const LogSink& log) {
    const std::string_view key = trim_white_space(config.pubkey_setting);
    if (key.empty()) {
        return Err(fmt::format("Desktop updater is not configured. Set {} before building the desktop app.",
                               kUpdatePubkeySettingName));
    }
    const std::string joined = join_public_key_lines(key);
    // At most the first 16 characters of the key reach the log, followed by its full length.
    const std::string preview =
        fmt::format("{}\u2026 ({} chars)", utf8::first_chars(joined, 16), utf8::count_chars(joined));
    log(fmt::format("[updater] configuring updater app_version={} pubkey={}", config.app_version, preview));

    std::string_view list = trim_white_space(config.endpoints_setting);
    std::string source = "custom";
    // A setting of only white space counts as unset and selects the default list.
    if (list.empty()) {
        list = config.default_endpoints;
        source = "default";
    }
    auto endpoints = parse_updater_endpoints(list);
    if (!endpoints) return Err(std::move(endpoints).error());
    log(fmt::format("[updater] endpoints source={} count={} raw={}", source, endpoints->size(), list));
    for (std::size_t i = 0; i < endpoints->size(); ++i) {
        log(fmt::format("[updater] endpoint[{}]={}", i, (*endpoints)[i].href()));
    }

    for (const auto& e : *endpoints) {
        if (e.scheme() != "https") {
            return Err("The configured updater endpoint must use a secure protocol like `https`.");
        }
    }
    // An empty list passes the scheme loop without an error, so it needs its own test.
    if (endpoints->empty()) return Err("Updater does not have any endpoints set.");
    // Parsed here only to report a bad key early. The result is dropped, and download_and_install
    // parses pubkey_ again.
    if (auto parsed = parse_minisign_public_key(key); !parsed) return Err(std::move(parsed).error());

    Updater updater;
    updater.config_ = config;
    updater.pubkey_ = std::string(key);
    // Requests use the parser's serialized form of each URL, not the text from the setting.
    for (const auto& e : *endpoints) updater.endpoints_.push_back(e.href());
    log("[updater] updater configured successfully");
    return updater;
}

// ---- Check, download, install -------------------------------------------------------------

Result<std::optional<UpdateCandidate>> Updater::check() const {
    const auto current = SemVer::parse(config_.app_version);
    if (!current)
        return Err(fmt::format("The application version {} is not a semantic version", config_.app_version));

    std::optional<Release> release;
    // Answered only when there is no endpoint at all; otherwise the last failure replaces it.
    std::string last_error = "Updater does not have any endpoints set.";
    auto options = http_options(config_, "feed request", "application/json");
    options.total_timeout = config_.feed_timeout;
    for (const auto& endpoint : endpoints_) {
        // A fresh body for each endpoint keeps part of a broken answer from mixing with the next
        // one.
        std::string body;
        auto got = http_get(endpoint, options, [&](std::string_view piece, std::optional<std::uint64_t>) {
            body.append(piece);
            return true;
        });
        if (!got) {
            last_error = std::move(got).error();
            continue;
        }
        auto parsed = parse_release(body, config_.target);
        if (!parsed) {
            last_error = std::move(parsed).error();
            continue;
        }
        // The first valid document decides, even when its version is not newer; later endpoints
        // are then not asked.
        release = std::move(parsed).value();
        break;
    }
    if (!release) return Err(last_error);
    if (!release->version.is_newer_than(*current)) return std::optional<UpdateCandidate>{};

    UpdateCandidate c;
    c.version = release->version.to_string();
    c.current_version = current->to_string();
    c.notes = std::move(release->notes);
    c.date = release->date;
    c.download_url = std::move(release->url);
    c.signature = std::move(release->signature);
    return std::optional<UpdateCandidate>(std::move(c));
}

Status Updater::download_and_install(const UpdateCandidate& candidate, const DownloadChunkCallback& on_chunk,
                                     const std::function<void()>& finished) const {
    // The whole package stays in memory until its signature is verified, so no unverified bytes
    // are written over the executable.
    std::vector<std::uint8_t> package;
    auto options = http_options(config_, "download", "application/octet-stream");
    options.https_only = false;  // the package is trusted by its signature, not by its transport
    TSR_TRY(http_get(candidate.download_url, options,
                     [&](std::string_view piece, std::optional<std::uint64_t> total) {
                         package.insert(package.end(), piece.begin(), piece.end());
                         if (on_chunk) on_chunk(piece.size(), total);
                         return true;
                     }));
    // Means that all bytes have arrived, not that they were accepted: the signature is checked
    // afterwards.
    if (finished) finished();

    auto key = parse_minisign_public_key(pubkey_);
    if (!key) return Err(std::move(key).error());
    // Must come before the install step, which writes whatever bytes it is given.
    TSR_TRY(verify_minisign(package, candidate.signature, *key));
    return install_update_executable(package, config_.install);
}

// ---- Commands -----------------------------------------------------------------------------

std::string update_info_json(const UpdateInfo& info) {
    JsonWriter w;
    records::write_record(w, info, kUpdateInfoFields);
    return std::move(w).text();
}

// An error and "no update" are separate answers: the first is an Err, the second a success holding
// an empty optional.
Result<std::optional<UpdateInfo>> check_for_update(const UpdaterConfig& config, const LogSink& log) {
    log(fmt::format("[updater] check_for_update requested current_version={} target={}", config.app_version,
                    config.target));
    auto updater = configure_updater(config, log);
    if (!updater) return Err(std::move(updater).error());
    auto checked = updater->check();
    if (!checked) {
        log(fmt::format("[updater] check_for_update failed: {}", checked.error()));
        return Err(std::move(checked).error());
    }
    if (!checked->has_value()) {
        log("[updater] no update available");
        return std::optional<UpdateInfo>{};
    }
    // Refers into checked, which has to outlive every use of c.
    const UpdateCandidate& c = **checked;
    log(fmt::format("[updater] update available current_version={} next_version={} date={} body_present={}",
                    c.current_version, c.version, date_debug(c.date), has_visible_text(c.notes)));
    UpdateInfo info{c.version, c.current_version, c.notes, std::nullopt};
    if (c.date) info.date = c.date->text();
    return std::optional<UpdateInfo>(std::move(info));
}

Status download_and_install_update(const UpdaterConfig& config,
                                   const std::optional<std::string>& expected_version, const LogSink& log) {
    log(
        fmt::format("[updater] download_and_install_update requested current_version={} expected_version={} "
                    "target={}",
                    config.app_version,
                    expected_version ? fmt::format("Some({})", utf8::debug_quote(*expected_version)) : "None",
                    config.target));
    auto updater = configure_updater(config, log);
    if (!updater) return Err(std::move(updater).error());
    auto checked = updater->check();
    if (!checked) {
        log(fmt::format("[updater] pre-install check failed: {}", checked.error()));
        return Err(std::move(checked).error());
    }
    if (!checked->has_value()) return Err("No update is currently available.");
    const UpdateCandidate& c = **checked;
    log(fmt::format("[updater] install candidate current_version={} next_version={} date={} target={}",
                    c.current_version, c.version, date_debug(c.date), config.target));
    // Compares the text that check_for_update reported. If the caller saw 0.1.19 and the feed now
    // offers 0.1.20, this stops before anything is downloaded.
    if (expected_version && *expected_version != c.version) {
        return Err(fmt::format("Update version changed from {} to {}. Please check again before installing.",
                               *expected_version, c.version));
    }

    // Running total across pieces: chunks of 1000 and 500 bytes log 1000, then 1500.
    std::uint64_t downloaded = 0;
    auto installed = updater->download_and_install(
        c,
        [&](std::uint64_t chunk, std::optional<std::uint64_t> total) {
            downloaded += chunk;
            log(fmt::format(
                "[updater] download progress chunk_length={} downloaded_bytes={} content_length={}", chunk,
                downloaded, total ? fmt::format("Some({})", *total) : "None"));
        },
        [&] { log("[updater] download finished, starting install"); });
    if (!installed) {
        log(fmt::format("[updater] download_and_install failed: {}", installed.error()));
        return installed;
    }
    // Reached only when an exit hook returns; by default the process has already ended inside the
    // install step.
    log("[updater] download_and_install finished successfully");
    return Ok();
}

}  // namespace tessarka
