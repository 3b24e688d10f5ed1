/*
 * Defines the defaulted destructor of CaseExecutor out of line, in one source file.
 */
#include "quorunittesting/CaseExecutor.h"

namespace quorunittesting {

CaseExecutor::~CaseExecutor() = default;

} // namespace quorunittesting
