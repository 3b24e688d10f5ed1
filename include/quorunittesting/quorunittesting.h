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
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/vaziduze.h>
