/*
 * Runs the updater's configure, check and install steps against a local HTTPS server and compares
 * their log lines, error texts and effects on disk with exact expectations. The suite setup calls
 * the openssl and minisign command line tools, so both must be installed; it makes keys, a
 * certificate and signed packages, then registers one feed document per situation. A test picks a
 * feed by path, passes it through config() and collects the log in lines_. The relaunch and exit
 * hooks in that config only record their calls, while one test leaves them unset and lets a child
 * process really install and exit. The last two tests cover version order and date text without
 * the server.
 */
#include "main/update/updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "context/semver.h"
#include "https_server.h"
#include "main/update/minisign.h"
#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::HttpAnswer;
using testing::HttpsServer;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The length libsodium reports includes the terminating NUL, so the buffer is made that large and
// then cut by one: 3 input bytes report 5 and leave 4 characters.
std::string base64(std::string_view bin) {
    std::string out(sodium_base64_encoded_len(bin.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// The command goes through the shell unquoted, so the paths put into it must hold no blanks or
// shell characters. ASSERT_EQ returns from this helper only: a failed command is recorded as a
// failure, and the caller goes on.
void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// The arguments are pasted in without JSON escaping, which base64 signatures and the test URLs do
// not need. Text given as extra lands before "platforms" and so must be whole members, the last
// one ending in a comma. The windows entry holds values that are no URL and no signature, so
// taking the wrong platform's entry would show.
std::string feed(const std::string& version, const std::string& url, const std::string& signature,
                 const std::string& extra = "") {
    return R"({"version":")" + version + R"(",)" + extra + R"("platforms":{"linux-x86_64":{"url":")" + url +
           R"(","signature":")" + signature + R"("},"windows-x86_64":{"url":"x","signature":"y"}}})";
}

// Keys, certificate, packages and the server are made once for the whole suite.
class UpdaterTest : public ::testing::Test {
  protected:
    // The order matters: keys before signatures, the package before it is signed, and the server
    // before the feeds, whose URLs contain the port the server was given.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const std::string d = dir_->path().string();
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
            "/CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
            d + "/key.pem -out " + d + "/cert.pem");
        // -W makes a key without a password, so that neither this call nor the signing below stops
        // at a prompt. The second pair exists to sign a package which the configured key must
        // refuse.
        run("minisign -G -W -f -p " + d + "/k.pub -s " + d + "/k.key");
        run("minisign -G -W -f -p " + d + "/other.pub -s " + d + "/other.key");
        // The setting is the base64 form of the whole public key file, comment line included, not
        // of the key line alone.
        pubkey_ = new std::string(base64(read_file(d + "/k.pub")));
        key_id_ = new std::string(minisign_key_id_text(parse_minisign_public_key(*pubkey_)->key_id));
        other_key_id_ = new std::string(
            minisign_key_id_text(parse_minisign_public_key(base64(read_file(d + "/other.pub")))->key_id));

        // The new executable: a script that records the arguments it was started with, one line
        // each (so that no arguments at all, as in a run of this binary without options, leave an
        // empty record: `printf '%s\n'` alone would still print one empty line).
        package_ =
            new std::string("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + d +
                            "/relaunched.tmp && mv " + d + "/relaunched.tmp " + d + "/relaunched.txt\n");
        // The padding is one long shell comment, so the script still runs as before. With it the
        // package is over 3000 bytes, which the server sends in at least four writes of up to
        // 1000.
        package_->append(3000, '#');  // several pieces on the wire
        package_->append("\n");
        write_file(d + "/pkg", *package_);
        // Three signatures over the same bytes: by the configured key, by that key in the legacy
        // form (-l), and by the other key. The install tests accept the first and expect a
        // different error for each of the other two.
        run("minisign -S -s " + d + "/k.key -m " + d + "/pkg -x " + d + "/pkg.sig -t release-0.1.19");
        run("minisign -S -l -s " + d + "/k.key -m " + d + "/pkg -x " + d + "/pkg.legacy");
        run("minisign -S -s " + d + "/other.key -m " + d + "/pkg -x " + d + "/pkg.other");
        const std::string sig = base64(read_file(d + "/pkg.sig"));
        const std::string legacy = base64(read_file(d + "/pkg.legacy"));
        const std::string other = base64(read_file(d + "/pkg.other"));
        std::string tampered = *package_;
        // Flips one bit and keeps the length, so that only the signature check can notice. Byte 20
        // is the $ of "$@" in the script's second line, which becomes %.
        tampered[20] ^= 1;

        server_ = new HttpsServer(d + "/cert.pem", d + "/key.pem");
        auto& s = *server_;
        s.answer("/pkg", {200, *package_});
        s.answer("/pkg-nolength", {200, *package_, false});
        s.answer("/pkg-tampered", {200, tampered});
        s.answer("/current.json", {200, feed("0.1.18", s.url("/pkg"), sig)});
        // Compared as text, "0.1.2" would sort above "0.1.18"; compared as numbers it is older, so
        // this feed must offer no update.
        s.answer("/older.json", {200, feed("0.1.2", s.url("/pkg"), sig)});
        // The raw string keeps the backslash, so \n reaches the feed as a JSON escape and the
        // notes decode to blanks and a newline. The check test expects them back unchanged in the
        // answer but logged as body_present=false.
        s.answer("/next.json", {200, feed("0.1.19", s.url("/pkg"), sig,
                                          R"("notes":" \n ","pub_date":"2025-01-15T09:05:00Z",)")});
        s.answer("/dated.json",
                 {200, feed("0.2.0-rc.1", s.url("/pkg"), sig,
                            R"("notes":"Fixes","pub_date":"2025-01-15T17:05:00.250+08:00",)")});
        s.answer("/nolength.json", {200, feed("0.1.19", s.url("/pkg-nolength"), sig)});
        s.answer("/tampered.json", {200, feed("0.1.19", s.url("/pkg-tampered"), sig)});
        s.answer("/legacy.json", {200, feed("0.1.19", s.url("/pkg"), legacy)});
        s.answer("/other.json", {200, feed("0.1.19", s.url("/pkg"), other)});
        // No answer is registered for /gone, so the feed itself is valid and its download gets the
        // server's 404.
        s.answer("/missing-pkg.json", {200, feed("0.1.19", s.url("/gone"), sig)});
        s.answer("/broken.json", {200, "{not json"});
        s.answer("/failing.json", {503, "busy"});
    }

    static void TearDownTestSuite() {
        // The server goes first: its destructor joins the thread, so no request is being handled
        // while the rest is freed.
        delete server_;
        delete package_;
        delete pubkey_;
        delete key_id_;
        delete other_key_id_;
        delete dir_;
    }

    void SetUp() override {
        // A new file name for each call, so that an executable replaced by one test is not the
        // starting point of another. One test also calls SetUp() again between its cases.
        exe_ = dir_->path() / ("app-" + std::to_string(counter_++));
        // The content is a marker by which the tests tell an untouched executable from a replaced
        // one. The mode 0751 is unlike the usual 0644 or 0755, so the install test can see whether
        // the old file's mode was carried over.
        write_file(exe_, "old executable");
        ::chmod(exe_.c_str(), 0751);
    }

    // Builds a config that would install successfully from a good feed; tests change single fields
    // from there. The hooks capture this fixture, so the config must not outlive the test.
    UpdaterConfig config(const std::string& endpoints) {
        UpdaterConfig c;
        c.app_version = "0.1.18";
        c.pubkey_setting = *pubkey_;
        c.endpoints_setting = endpoints;
        c.ca_file = (dir_->path() / "cert.pem").string();
        c.connect_timeout = std::chrono::seconds(5);
        c.install.executable = exe_;
        c.install.relaunch = [this](const std::filesystem::path& p) {
            relaunched_ = p;
            return Ok();
        };
        // Returns instead of ending the process, so an install that succeeds comes back to the
        // test with its status recorded.
        c.install.exit = [this](int status) { exit_status_ = status; };
        return c;
    }

    std::string url(const std::string& path) { return server_->url(path); }

    LogSink sink() {
        // Copies the text, since a string_view need not stay valid after the call. Lines pile up
        // over several updater calls, so tests with a table of cases clear lines_ before each one.
        return [this](std::string_view m) { lines_.emplace_back(m); };
    }

    // The lines after configure_updater's own.
    std::vector<std::string> command_lines() const {
        std::vector<std::string> out;
        for (const auto& l : lines_) {
            // The prefix "[updater] endpoint" matches both the "endpoints source=" summary and the
            // numbered "endpoint[0]=" lines. The success line is compared whole, so that a
            // command's own lines are not dropped with it.
            if (!l.starts_with("[updater] configuring") && !l.starts_with("[updater] endpoint") &&
                l != "[updater] updater configured successfully") {
                out.push_back(l);
            }
        }
        return out;
    }

    static inline TempDir* dir_ = nullptr;
    static inline std::string* pubkey_ = nullptr;
    static inline std::string* key_id_ = nullptr;
    static inline std::string* other_key_id_ = nullptr;
    static inline std::string* package_ = nullptr;
    static inline HttpsServer* server_ = nullptr;
    static inline int counter_ = 0;

    std::filesystem::path exe_;
    std::vector<std::string> lines_;
    // Empty means that the hook was not called, which for exit_status_ differs from a call with
    // status 0.
    std::optional<std::filesystem::path> relaunched_;
    std::optional<int> exit_status_;
};

// The expected lines also show how far configuring gets before it fails: a blank key logs nothing,
// a relative URL stops after the "configuring" line, and an http URL or a malformed key is
// reported only after the endpoints have been listed.
TEST_F(UpdaterTest, ConfigureLogsWhatItUsesAndRefusesBadSettings) {
    struct Case {
        const char* name;
        std::string key;
        std::string endpoints;
        std::vector<std::string> lines;
        std::string error;  // empty: configured
    };
    const std::string k = *pubkey_;
    // The key file's comment carries the key id without leading zeros, so the length of the
    // generated key's text varies from run to run: the count comes from the text itself.
    const std::string preview = k.substr(0, 16) + "\u2026 (" + std::to_string(k.size()) + " chars)";
    const std::string conf = "[updater] configuring updater app_version=0.1.18 pubkey=" + preview;
    const Case cases[] = {
        {"no key",
         " \n\t",
         "https://a.test/latest.json",
         {},
         "Desktop updater is not configured. Set TESSARKA_UPDATE_PUBKEY before building the desktop app."},
        {"relative endpoint", k, "https://a.test/x.json, latest.json", {conf}, "relative URL without a base"},
        {"separators only",
         k,
         ", ,",
         {conf, "[updater] endpoints source=custom count=0 raw=, ,"},
         "Updater does not have any endpoints set."},
        {"http endpoint",
         k,
         "http://a.test/latest.json",
         {conf, "[updater] endpoints source=custom count=1 raw=http://a.test/latest.json",
          "[updater] endpoint[0]=http://a.test/latest.json"},
         "The configured updater endpoint must use a secure protocol like `https`."},
        {"list with blanks, repeats and a trailing comma",
         "\n " + k + " \r\n",
         "  https://A.test/x.json, https://b.test:443,\nhttps://A.test/x.json ,  ",
         {conf,
          "[updater] endpoints source=custom count=3 raw=https://A.test/x.json, "
          "https://b.test:443,\nhttps://A.test/x.json ,",
          "[updater] endpoint[0]=https://a.test/x.json", "[updater] endpoint[1]=https://b.test/",
          "[updater] endpoint[2]=https://a.test/x.json", "[updater] updater configured successfully"},
         ""},
        {"empty list uses the default",
         k,
         " \n ",
         {conf, "[updater] endpoints source=default count=1 raw=https://default.test/packages/latest.json",
          "[updater] endpoint[0]=https://default.test/packages/latest.json",
          "[updater] updater configured successfully"},
         ""},
        {"short key",
         "abc\n def",
         "https://a.test/latest.json",
         {"[updater] configuring updater app_version=0.1.18 pubkey=abcdef\u2026 (6 chars)",
          "[updater] endpoints source=custom count=1 raw=https://a.test/latest.json",
          "[updater] endpoint[0]=https://a.test/latest.json"},
         "The update public key is not a valid minisign public key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        UpdaterConfig cfg = config(c.endpoints);
        cfg.pubkey_setting = c.key;
        // Set for all cases, so that those with their own endpoints also show that the default
        // stays out of the way.
        cfg.default_endpoints = "https://default.test/packages/latest.json";
        auto updater = configure_updater(cfg, sink());
        EXPECT_EQ(lines_, c.lines);
        if (c.error.empty()) {
            // The streamed text is evaluated only if the expectation fails, so error() is not
            // called on a successful result.
            EXPECT_TRUE(updater.ok()) << updater.error();
        } else {
            ASSERT_FALSE(updater.ok());
            EXPECT_EQ(updater.error(), c.error);
        }
    }
}

// The build's own settings: the endpoint list arrives as CMake joins it (","), the built-in list
// stands in when the build sets none.
TEST_F(UpdaterTest, SettingsOfTheCompiledConfiguration) {
    struct Case {
        std::string endpoints_text;
        std::vector<std::string> lines;  // after the "configuring" line
    };
    // The second case expects the built-in default both as raw text and as endpoint[0], so that
    // constant has to be a single URL already in its normalised form.
    const Case cases[] = {
        {"https://a.test/1.json,https://b.test/2.json",
         {"[updater] endpoints source=custom count=2 raw=https://a.test/1.json,https://b.test/2.json",
          "[updater] endpoint[0]=https://a.test/1.json", "[updater] endpoint[1]=https://b.test/2.json",
          "[updater] updater configured successfully"}},
        {"",
         {"[updater] endpoints source=default count=1 raw=" + std::string(kDefaultUpdateEndpoints),
          "[updater] endpoint[0]=" + std::string(kDefaultUpdateEndpoints),
          "[updater] updater configured successfully"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoints_text);
        CompiledConfig compiled;
        compiled.version = "0.1.18";
        compiled.updater.pubkey = *pubkey_;
        compiled.updater.endpoints_text = c.endpoints_text;
        lines_.clear();
        auto updater = configure_updater(compiled_updater_config(compiled), sink());
        ASSERT_TRUE(updater.ok()) << updater.error();
        ASSERT_FALSE(lines_.empty());
        EXPECT_THAT(lines_[0], HasSubstr("[updater] configuring updater app_version=0.1.18 pubkey="));
        // The first line carries a preview of the generated key and is only matched in part above;
        // the rest must match exactly.
        EXPECT_EQ(std::vector<std::string>(lines_.begin() + 1, lines_.end()), c.lines);
    }
    // This build sets no key: the updater is not configured, and nothing is logged.
    lines_.clear();
    auto unset = configure_updater(compiled_updater_config(compiled_config()), sink());
    // A build with a key of its own runs this test too. These checks are then skipped, because the
    // result and the log would depend on that build's settings.
    if (compiled_config().updater.pubkey.empty()) {
        ASSERT_FALSE(unset.ok());
        EXPECT_EQ(
            unset.error(),
            "Desktop updater is not configured. Set TESSARKA_UPDATE_PUBKEY before building the desktop app.");
        EXPECT_TRUE(lines_.empty());
    }
}

TEST_F(UpdaterTest, CheckForUpdate) {
    struct Case {
        const char* name;
        std::string endpoints;
        std::optional<std::string> json;  // the UpdateInfo answer; none: null
        std::vector<std::string> lines;   // after the "requested" line and configure_updater's own lines
        std::string error;
    };
    // Dates in the answer and in the log keep the feed's offset and lose the hour's leading zero,
    // as in 9:05:00.0. With two endpoints, a 503 from the first falls through to the second and
    // leaves no line in the log; as the only endpoint, the same 503 is the error of the whole
    // check.
    const Case cases[] = {
        {"same version", url("/current.json"), std::nullopt, {"[updater] no update available"}, ""},
        {"older version", url("/older.json"), std::nullopt, {"[updater] no update available"}, ""},
        {"newer version",
         url("/next.json"),
         R"({"version":"0.1.19","currentVersion":"0.1.18","body":" \n ","date":"2025-01-15 9:05:00.0 +00:00:00"})",
         {"[updater] update available current_version=0.1.18 next_version=0.1.19 date=Some(2025-01-15 "
          "9:05:00.0 +00:00:00) body_present=false"},
         ""},
        {"pre-release with offset",
         url("/dated.json"),
         R"({"version":"0.2.0-rc.1","currentVersion":"0.1.18","body":"Fixes","date":"2025-01-15 17:05:00.25 +08:00:00"})",
         {"[updater] update available current_version=0.1.18 next_version=0.2.0-rc.1 date=Some(2025-01-15 "
          "17:05:00.25 +08:00:00) body_present=true"},
         ""},
        {"no date, first endpoint failing",
         url("/failing.json") + "," + url("/nolength.json"),
         R"({"version":"0.1.19","currentVersion":"0.1.18","body":null,"date":null})",
         {"[updater] update available current_version=0.1.18 next_version=0.1.19 date=None "
          "body_present=false"},
         ""},
        {"non-2xx feed",
         url("/failing.json"),
         std::nullopt,
         {"[updater] check_for_update failed: The update feed request answered with HTTP status 503"},
         "The update feed request answered with HTTP status 503"},
        {"not a release document",
         url("/broken.json"),
         std::nullopt,
         {"[updater] check_for_update failed: The update feed did not answer a valid release document"},
         "The update feed did not answer a valid release document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        auto got = check_for_update(config(c.endpoints), sink());
        ASSERT_FALSE(lines_.empty());
        // The "requested" line comes before configuring starts, so it is first in the unfiltered
        // log. Once checked here, it is removed from the filtered copy below.
        EXPECT_EQ(lines_[0],
                  "[updater] check_for_update requested current_version=0.1.18 target=linux-x86_64");
        std::vector<std::string> rest = command_lines();
        rest.erase(rest.begin());
        EXPECT_EQ(rest, c.lines);
        if (!c.error.empty()) {
            ASSERT_FALSE(got.ok());
            EXPECT_EQ(got.error(), c.error);
            continue;
        }
        ASSERT_TRUE(got.ok()) << got.error();
        // Two layers: the outer result tells whether the check worked, the inner optional whether
        // there is an update. Being up to date is therefore a success without a value.
        ASSERT_EQ(got->has_value(), c.json.has_value());
        if (c.json) {
            EXPECT_EQ(update_info_json(**got), *c.json);
        }
    }
    // The feed is asked for JSON over the updater's own user agent.
    EXPECT_THAT(server_->requests().back(), HasSubstr("Accept: application/json"));
    // The last request is that of the final case, /broken.json. The server records a request head
    // before it answers, so the entry is there once the check has returned.
    EXPECT_THAT(server_->requests().back(), HasSubstr("User-Agent: tessarka-updater/0.1.18"));
}

TEST_F(UpdaterTest, ConfigureFailureIsTheAnswerOfBothCommands) {
    // Nothing has to listen on port 1: the URL is refused for its scheme before any connection is
    // tried.
    auto cfg = config("http://127.0.0.1:1/latest.json");
    const std::string text = "The configured updater endpoint must use a secure protocol like `https`.";
    auto checked = check_for_update(cfg, sink());
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), text);
    const Status installed = download_and_install_update(cfg, std::nullopt, sink());
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), text);
    // Both commands log their request and then return the configuration error as it is, without a
    // "failed" line of their own.
    EXPECT_THAT(command_lines(),
                ElementsAre("[updater] check_for_update requested current_version=0.1.18 target=linux-x86_64",
                            "[updater] download_and_install_update requested current_version=0.1.18 "
                            "expected_version=None target=linux-x86_64"));
}

TEST_F(UpdaterTest, RefusedInstallsLeaveTheExecutableAlone) {
    // The feeds used with this line have no pub_date; /next.json has one, hence the second form
    // with a date.
    const std::string cand =
        "[updater] install candidate current_version=0.1.18 next_version=0.1.19 date=None "
        "target=linux-x86_64";
    const std::string dated =
        "[updater] install candidate current_version=0.1.18 next_version=0.1.19 "
        "date=Some(2025-01-15 9:05:00.0 +00:00:00) target=linux-x86_64";
    const std::string fin = "[updater] download finished, starting install";
    const std::string failed = "[updater] download_and_install failed: ";
    // The key ids come from the generated keys and differ in every run, so the text is put
    // together from the ones saved in the suite setup.
    const std::string other_key =
        "The update was signed with another key (key id " + *other_key_id_ + ", expected " + *key_id_ + ")";
    const std::string legacy =
        "The update signature is in the legacy form; a prehashed signature is required";
    const std::string mismatch = "The update signature does not match the downloaded package";
    struct Case {
        const char* name;
        std::string feed;
        std::optional<std::string> expected;
        std::string error;
        std::vector<std::string> lines;  // after the "requested" line, without progress lines
    };
    // The expected lines fix the order of the checks. A version mismatch stops after the candidate
    // line, before the download, and the versions are compared as exact text: "0.1.18 " keeps its
    // blank and "v0.1.19" is not 0.1.19. Signature errors come after "download finished", since
    // the whole package is needed to verify it, while a 404 never gets that far.
    const Case cases[] = {
        {"no update", "/current.json", std::nullopt, "No update is currently available.", {}},
        {"version changed",
         "/next.json",
         "0.1.18 ",
         "Update version changed from 0.1.18  to 0.1.19. Please check again before installing.",
         {dated}},
        {"version with a leading letter",
         "/next.json",
         "v0.1.19",
         "Update version changed from v0.1.19 to 0.1.19. Please check again before installing.",
         {dated}},
        {"tampered package", "/tampered.json", "0.1.19", mismatch, {cand, fin, failed + mismatch}},
        {"signature by another key", "/other.json", std::nullopt, other_key, {cand, fin, failed + other_key}},
        {"legacy signature", "/legacy.json", std::nullopt, legacy, {cand, fin, failed + legacy}},
        {"download answers 404",
         "/missing-pkg.json",
         std::nullopt,
         "The update download answered with HTTP status 404",
         {cand, failed + "The update download answered with HTTP status 404"}},
        {"feed fails",
         "/failing.json",
         std::nullopt,
         "The update feed request answered with HTTP status 503",
         {"[updater] pre-install check failed: The update feed request answered with HTTP status 503"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        const Status st = download_and_install_update(config(url(c.feed)), c.expected, sink());
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error(), c.error);
        std::vector<std::string> lines;
        for (const auto& l : command_lines()) {
            // How many progress lines there are depends on how the bytes arrive, so they are left
            // out here; the install test checks them one by one.
            if (!l.starts_with("[updater] download progress")) lines.push_back(l);
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines);
        // One executable serves all cases of the loop, and it must keep its old content after each
        // refusal, with neither hook called.
        EXPECT_EQ(read_file(exe_), "old executable");
        EXPECT_FALSE(relaunched_);
        EXPECT_FALSE(exit_status_);
    }
    // No temporary file is left beside the executable.
    for (const auto& e : std::filesystem::directory_iterator(dir_->path())) {
        // The directory is shared by the whole suite, so this would also find a file left behind
        // by an earlier test.
        EXPECT_EQ(e.path().filename().string().find(".update-"), std::string::npos) << e.path();
    }
}

TEST_F(UpdaterTest, InstallReplacesTheExecutableRelaunchesAndExits) {
    struct Case {
        const char* feed;
        std::optional<std::string> expected;
        std::string length;  // content_length in the progress lines
    };
    // The first download has no length header and ends with the connection, so its progress lines
    // say None; the second reports the package size. They also cover installing without and with
    // an expected version.
    const Case cases[] = {
        {"/nolength.json", std::nullopt, "None"},
        {"/next.json", "0.1.19", "Some(" + std::to_string(package_->size()) + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed);
        // Makes a new old executable for this case. Without it the second case would begin with
        // the file the first one installed, and the content check would pass even if nothing were
        // written.
        SetUp();
        lines_.clear();
        relaunched_.reset();
        exit_status_.reset();
        const Status st = download_and_install_update(config(url(c.feed)), c.expected, sink());
        ASSERT_TRUE(st.ok()) << st.error();
        EXPECT_EQ(read_file(exe_), *package_);
        struct stat info {};
        ASSERT_EQ(::stat(exe_.c_str(), &info), 0);
        // The mask keeps the permission, set-id and sticky bits and drops the file type, which
        // st_mode also holds.
        EXPECT_EQ(info.st_mode & 07777, 0751u);
        EXPECT_EQ(relaunched_, exe_);
        // An empty optional is not equal to 0, so this also proves that the exit hook was called.
        EXPECT_EQ(exit_status_, 0);

        const auto lines = command_lines();
        EXPECT_EQ(lines[0],
                  "[updater] download_and_install_update requested current_version=0.1.18 expected_version=" +
                      std::string(c.expected ? "Some(\"0.1.19\")" : "None") + " target=linux-x86_64");
        EXPECT_THAT(
            lines[1],
            HasSubstr("[updater] install candidate current_version=0.1.18 next_version=0.1.19 date="));
        // Progress lines: one per piece, the counter adding up to the package size.
        std::uint64_t total = 0;
        std::size_t i = 2;
        for (; i < lines.size() && lines[i].starts_with("[updater] download progress"); ++i) {
            const auto& l = lines[i];
            // 13 is the length of "chunk_length=", and stoull stops at the blank after the number.
            // The full line is then rebuilt from this number and the test's own running sum: after
            // chunks of 1000 and 1000 the second line must say downloaded_bytes=2000.
            const auto chunk = std::stoull(l.substr(l.find("chunk_length=") + 13));
            total += chunk;
            EXPECT_EQ(l, "[updater] download progress chunk_length=" + std::to_string(chunk) +
                             " downloaded_bytes=" + std::to_string(total) + " content_length=" + c.length);
        }
        // Index 2 is the first line after the request and candidate lines, so this demands at
        // least one progress line. After the loop i points at the first line that is not progress.
        EXPECT_GT(i, 2u);
        EXPECT_EQ(total, package_->size());
        EXPECT_THAT(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()),
                    ElementsAre("[updater] download finished, starting install",
                                "[updater] download_and_install finished successfully"));
    }
    // The last request is the package download, which asks for binary data where the feed request
    // asks for JSON.
    EXPECT_THAT(server_->requests().back(), HasSubstr("Accept: application/octet-stream"));
}

// The real install step: this process ends with status 0 and the new executable starts, with
// this process's arguments, once it has ended.
TEST_F(UpdaterTest, InstallStartsTheNewExecutableAfterExit) {
    // "fast": the child is a plain fork of this process, so it sees this suite's files.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The script writes relaunched.tmp and then renames it in the same directory, so once the
    // marker exists its content is complete.
    const auto marker = dir_->path() / "relaunched.txt";
    // A marker left from before would end the wait below at once and be read as this run's record.
    std::filesystem::remove(marker);
    const std::vector<std::uint8_t> pkg(package_->begin(), package_->end());
    // Relaunch and exit stay unset, so the real steps run. They end the process, which is why the
    // call sits in EXPECT_EXIT and happens in a child; the empty pattern accepts whatever the
    // child writes to stderr.
    InstallHooks hooks;
    hooks.executable = exe_;
    EXPECT_EXIT((void)install_update_executable(pkg, hooks), ::testing::ExitedWithCode(0), "");
    // The relaunched stand-in writes the marker once it runs: waited for up to a minute, as a
    // loaded machine may be slow to start it (the wait ends as soon as the marker is there).
    for (int i = 0; i < 3000 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string expected_args;
    const auto args = current_process_arguments();
    // Starts at 1 to skip the program name, which the script's "$@" leaves out as well. The forked
    // child has the same arguments as this process, so a run with only --gtest_filter=X expects
    // the record "--gtest_filter=X\n".
    for (std::size_t i = 1; i < args.size(); ++i) expected_args += args[i] + "\n";
    EXPECT_EQ(read_file(marker), expected_args);
    // The child replaced the file on disk, so the parent sees the change although the child's
    // memory is gone.
    EXPECT_EQ(read_file(exe_), *package_);
}

// The list rises strictly, and comparing neighbours is enough to check it. It holds the less
// obvious rules: beta.2 is below beta.11 because numeric parts compare as numbers, alpha.1 is
// below alpha.beta because numbers rank under words, and a pre-release is below its release.
TEST(SemVer, PrecedenceAndParsing) {
    const char* ordered[] = {"0.1.2",         "0.1.18-alpha",   "0.1.18-alpha.1", "0.1.18-alpha.beta",
                             "0.1.18-beta.2", "0.1.18-beta.11", "0.1.18-rc.1",    "0.1.18",
                             "0.1.19",        "0.2.0",          "1.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const auto a = SemVer::parse(ordered[i]);
        const auto b = SemVer::parse(ordered[i + 1]);
        ASSERT_TRUE(a && b) << ordered[i];
        EXPECT_LT(*a, *b) << ordered[i] << " < " << ordered[i + 1];
    }
    // Build metadata does not count: a feed "0.1.18+build.5" is no update of "0.1.18".
    EXPECT_TRUE(compare_precedence(*SemVer::parse("0.1.18+build.5"), *SemVer::parse("0.1.18")) == 0);
    EXPECT_FALSE(SemVer::parse("0.1.18+build.5")->is_newer_than(*SemVer::parse("0.1.18")));
    // Build metadata is ignored when comparing but kept in the text.
    EXPECT_EQ(SemVer::parse("1.2.3-rc.1+b7")->to_string(), "1.2.3-rc.1+b7");
    // Parsing is strict: exactly three numbers, no leading zeros (also not in a numeric
    // pre-release part such as "01"), no "v", no surrounding blanks and no empty pre-release.
    for (const char* bad :
         {"", "1.2", "1.2.3.4", "01.2.3", "v1.2.3", "1.2.3-", "1.2.3-01", " 1.2.3", "1.2.x"}) {
        EXPECT_FALSE(SemVer::parse(bad)) << bad;
    }
}

TEST(ReleaseDate, Rfc3339ToDateTextForm) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    };
    // The date is rewritten, not converted to UTC: 23:59:59 at -05:30 keeps its day and hour. The
    // hour loses its leading zero, the fraction loses trailing zeros but keeps at least one digit
    // (.10 gives .1, none gives .0), and the offset gains seconds. A lower-case t is accepted.
    // February 29 passes in 2024 and is refused in 2025, which is no leap year; a missing offset
    // or time and month 13 are refused too.
    const Case cases[] = {
        {"2025-01-15T09:05:00Z", "2025-01-15 9:05:00.0 +00:00:00"},
        {"2025-01-15T23:59:59.123456789-05:30", "2025-01-15 23:59:59.123456789 -05:30:00"},
        {"2024-02-29t00:00:00.10+00:00", "2024-02-29 0:00:00.1 +00:00:00"},
        {"2025-02-29T00:00:00Z", nullptr},
        {"2025-01-15T09:05:00", nullptr},
        {"2025-01-15", nullptr},
        {"2025-13-01T00:00:00Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto d = ReleaseDate::parse_rfc3339(c.in);
        if (!c.out) {
            EXPECT_FALSE(d) << c.in;
        } else {
            ASSERT_TRUE(d) << c.in;
            EXPECT_EQ(d->text(), c.out);
        }
    }
}

}  // namespace
}  // namespace tessarka
