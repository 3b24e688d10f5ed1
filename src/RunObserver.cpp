/*
 * Destroying an observer withdraws it from late failures, ignored by default.
 */
#include "quorunittesting/RunObserver.h"

#include "RunningTest.h"

namespace quorunittesting {

RunObserver::~RunObserver() {
    RunningTest::Forget(this);
}

void RunObserver::LateFailure(std::u16string_view) {}

} // namespace quorunittesting
