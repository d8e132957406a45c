// A handler's request for default processing belongs to its own message: a
// handler that sends another message, whose handler asks for it, still
// handles its own.
#include "ConsoleProcess.h"
#include "probe/ProbeResource.h"

#include <gtest/gtest.h>

TEST(FrameworkMessageDispatch, ADefaultAskedForByANestedHandlerStaysWithItsMessage) {
    ConsoleOptions options;
    options.program = PROBE_EXE;
    options.title = L"Framework probe";
    ConsoleProcess probe(options);
    ASSERT_TRUE(probe.WaitUntilShown());
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(probe.Window(), WM_PROBE_OUTER, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0);
    // Handled by the dialog: its answer is the handler's, not the dialog manager's default of 0.
    EXPECT_EQ(result, static_cast<DWORD_PTR>(PROBE_OUTER_RESULT));
    ASSERT_NE(SendMessageTimeoutW(probe.Window(), WM_PROBE_INNER, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0);
    EXPECT_EQ(result, 0u);
}
