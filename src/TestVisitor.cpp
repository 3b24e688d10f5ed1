/*
 * Both suite hooks return true by default, letting the walk enter the children and go on.
 */
#include "quorunittesting/Test.h"

namespace quorunittesting {

TestVisitor::~TestVisitor() = default;

bool TestVisitor::EnterSuite(TestSuite& /*inTestSuite*/) {
    return true;
}

bool TestVisitor::LeaveSuite(TestSuite& /*inTestSuite*/) {
    return true;
}

} // namespace quorunittesting
