#pragma once

#include "quorunittesting/CaseExecutor.h"
#include "quorunittesting/Export.h"
#include "quorunittesting/Module.h"
#include "quorunittesting/RunObserver.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TestFilter.h"
#include "quorunittesting/TestMacros.h"
#include "quorunittesting/TestOutcome.h"
#include "quorunittesting/TestRegistry.h"
#include "quorunittesting/TraceText.h"
#include "quorunittesting/Version.h"

#include <vaziduze/vaziduze.h>
