#pragma once

#include "vaziduze/Config.h"
#include "vaziduze/Console.h"
#include "vaziduze/Conversions.h"
#include "vaziduze/Debug.h"
#include "vaziduze/Error.h"
#include "vaziduze/STLAllocator.h"
#include "vaziduze/SmallBlockAllocator.h"
#include "vaziduze/Streams.h"
#include "vaziduze/Strings.h"
