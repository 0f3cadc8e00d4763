// Test entry for widget tests: one application object on the offscreen platform for the whole
// run, the program's own, so that events are delivered as in the program.
#include "ui/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VarnakApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
