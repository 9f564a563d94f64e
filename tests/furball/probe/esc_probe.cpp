// Runs one scenario of the Esc query in a process of its own, so the query
// watches the display given in DISPLAY from the moment the program loads
// (an inherited display of the test runner would be watched otherwise).
// The scenario is named by ESC_SCENARIO; the exit status is the number of the
// first check that failed, 0 when all held.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "esc_key.h"
#include "harness.h"

static int failed_check;
static int check_number;

static void check(bool ok, const char* what)
{
    check_number++;
    if (!ok && !failed_check) {
        failed_check = check_number;
        fprintf(stderr, "check %d failed: %s\n", check_number, what);
    }
}

static void key(const std::string& display, std::vector<std::string> args)
{
    xdotool(display, args);
    sleep_seconds(0.2);
}

int main()
{
    const char* env_display = getenv("DISPLAY");
    const char* env_scenario = getenv("ESC_SCENARIO");
    std::string display = env_display ? env_display : "", scenario = env_scenario ? env_scenario : "";
    if (scenario == "press_before_first_query") {
        key(display, {"key", "Escape"});
        check(GetAsyncKeyState(VK_ESCAPE) != 0, "a press before the first query counts");
        check(GetAsyncKeyState(VK_ESCAPE) == 0, "and only once");
    } else if (scenario == "short_press") {
        check(GetAsyncKeyState(VK_ESCAPE) == 0, "nothing pressed yet");
        key(display, {"key", "Escape"});  // down and up between two queries
        check(GetAsyncKeyState(VK_ESCAPE) != 0, "the press since the last query");
        check(GetAsyncKeyState(VK_ESCAPE) == 0, "counts for one query only");
    } else if (scenario == "held") {
        key(display, {"keydown", "Escape"});
        for (int i = 0; i < 3; i++)
            check((GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0, "down at every query while held");
        key(display, {"keyup", "Escape"});
        check(GetAsyncKeyState(VK_ESCAPE) == 0, "released");
    } else if (scenario == "other_keys") {
        key(display, {"key", "a", "Return", "space"});
        check(GetAsyncKeyState(VK_ESCAPE) == 0, "other keys are not Esc");
        key(display, {"keydown", "Escape"});
        check(GetAsyncKeyState('A') == 0, "only Esc is watched");
        key(display, {"keyup", "Escape"});
    } else if (scenario == "no_display") {
        check(GetAsyncKeyState(VK_ESCAPE) == 0 && GetAsyncKeyState(VK_ESCAPE) == 0, "no display");
    } else {
        fprintf(stderr, "unknown scenario \"%s\"\n", scenario.c_str());
        return 100;
    }
    return failed_check;
}
