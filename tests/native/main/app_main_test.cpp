// app_main: the context thread, the exit statuses and an ordinary run on the headless backend.
#include "main/app_main.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "shell_test_util.h"

namespace tessarka {
namespace {

using platform::headless::HeadlessApp;
using platform::headless::HeadlessOptions;

// Collects what app_main asks of its hooks. The hooks from options() capture `this`, so a Launch
// must stay in place and outlive the app_main call that uses them.
struct Launch {
    std::vector<std::string> fatal;
    std::vector<platform::ThreadOptions> threads;
    int apps_built = 0;
    bool ran_setup = false;

    // The default carries a shared data folder so that set-up can succeed. Passing `{}` instead
    // gives HeadlessOptions with no app_data_dir, which is how the set-up failure is provoked
    // below.
    AppMainOptions options(HeadlessOptions headless = {.app_data_dir = testing::shared_data_dir()}) {
        AppMainOptions o;
        o.args = {"tessarka"};
        o.fatal = [this](std::string_view m) { fatal.emplace_back(m); };
        // Notes the request, then starts a real thread, so the context is still built where
        // app_main wants it.
        o.start_thread = [this](const platform::ThreadOptions& t, std::function<void()> job) {
            threads.push_back(t);
            return platform::start_thread(t, std::move(job));
        };
        // `headless` is captured by copy because app_main calls this hook after options() has
        // returned and its parameter is gone.
        o.make_app = [this,
                      headless](platform::AppOptions app_options) -> Result<std::unique_ptr<platform::App>> {
            ++apps_built;
            EXPECT_EQ(app_options.identifier, "com.corvane.search.prod");
            EXPECT_EQ(app_options.deep_link_schemes, std::vector<std::string>{"tessarka"});
            auto app = std::make_unique<HeadlessApp>(std::move(app_options), headless);
            (void)app->exit(0);  // queued: the loop ends right after the set-up hook
            // The move into a base-class pointer is spelled out because the hook returns a Result
            // around `unique_ptr<platform::App>`, not around the derived type.
            return std::unique_ptr<platform::App>(std::move(app));
        };
        return o;
    }
};

TEST(AppMain, OrdinaryRunBuildsTheContextOnAn8MiBThreadAndEndsWithTheLoopsCode) {
    Launch r;
    EXPECT_EQ(app_main(r.options()), 0);
    // ASSERT, not EXPECT: the next lines index threads[0], which must exist.
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_EQ(r.threads[0].stack_size, 8u * 1024 * 1024);
    EXPECT_EQ(r.threads[0].name, "context-create");
    EXPECT_EQ(r.apps_built, 1);
    EXPECT_TRUE(r.fatal.empty());
}

TEST(AppMain, StartUpFailuresEndWith101) {
    // `change` replaces one hook and leaves the others from Launch in place, so each row fails at
    // a single step.
    struct Case {
        const char* name;
        std::function<void(AppMainOptions&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"no context thread",
         [](AppMainOptions& o) {
             o.start_thread = [](const platform::ThreadOptions&,
                                 std::function<void()>) -> Result<platform::Thread> {
                 return Err("Resource temporarily unavailable (os error 11)");
             };
         },
         "unable to create thread with 8MiB stack"},
        {"context fails",
         [](AppMainOptions& o) {
             // The text after the last colon of the expected message is the exception's what(),
             // here `bad table`.
             o.make_context = []() -> AppContext { throw std::runtime_error("bad table"); };
         },
         "the generated context panicked during creation: bad table"},
        {"application not built",
         [](AppMainOptions& o) {
             o.make_app = [](platform::AppOptions) -> Result<std::unique_ptr<platform::App>> {
                 return Err("cannot open display");
             };
         },
         "error while building the application: cannot open display"},
    };
    for (const auto& c : cases) {
        Launch r;
        auto options = r.options();
        c.change(options);
        EXPECT_EQ(app_main(options), 101) << c.name;
        EXPECT_EQ(r.fatal, std::vector<std::string>{c.message}) << c.name;
        // Zero in the first two rows because start-up stops before the application is made, and in
        // the third because the replacement hook does not count.
        EXPECT_EQ(r.apps_built, 0) << c.name;
    }
}

TEST(AppMain, SetUpFailureIs101SecondInstanceIs0) {
    Launch failing;
    EXPECT_EQ(app_main(failing.options({})), 101) << "no data folder: the set-up hook fails";

    // Here the application is built, yet the status is 0: another running instance ends the launch
    // without counting as an error.
    Launch second;
    EXPECT_EQ(app_main(second.options(
                  {.app_data_dir = testing::shared_data_dir(), .other_instance_running = true})),
              0);
    EXPECT_EQ(second.apps_built, 1);
}

TEST(AppMain, AccessCheckGrantsOwnPagesOnly) {
    const AppContext context = app_context();
    struct Case {
        std::string command, label;
        bool local;
        bool admitted;
    };
    // Admission needs an own page, a known label and a granted command together. `ext7` passes
    // when local, `ext2` fails when remote, `stranger` fails although local, and window.close
    // fails although both label and page are fine.
    const Case cases[] = {
        {"get_tabs", "tabbar", true, true},
        {"get_tabs", "ext7", true, true},
        {"get_tabs", "ext2", false, false},
        {"get_tabs", "stranger", true, false},
        {"tessarka:event.emit", "ext3", true, true},
        {"tessarka:event.emit", "ext3", false, false},
        {"tessarka:window.close", "app", true, false},  // not granted
    };
    for (const auto& c : cases) {
        const platform::PageContext page{c.local, c.local ? "" : "https://example.com/"};
        EXPECT_EQ(admit_call(context, c.command, "main", c.label, page), c.admitted)
            << c.command << " " << c.label;
    }
}

}  // namespace
}  // namespace tessarka
