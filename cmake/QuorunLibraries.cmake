# The one recipe for every build of the core library and of the library: the shared libraries
# hosts load, the static build the unit tests reach the internal classes through, the static
# builds without the core library's pool (allocation sweep) and the instrumented ones (fuzz
# targets). Each variant differs only in the arguments below; the source lists live here once.
#
#   quorun_core_library(TARGET SHARED|STATIC [UNPOOLED] [OPTIONS flag...])
#   quorun_library(TARGET SHARED|STATIC CORE core-target [INTERNAL_HEADERS] [OPTIONS flag...])
#
# UNPOOLED: the core library's small blocks come straight from operator new (every string
# allocation is one that can fail). INTERNAL_HEADERS: the library's own headers (src/) are
# visible to what links the target. OPTIONS: compile options for the variant's sources only.

set(QUORUN_CORE_SOURCES
  Command.cpp
  CommandRegistry.cpp
  Config.cpp
  Conversions.cpp
  Debug.cpp
  Error.cpp
  ExceptionDescription.cpp
  FileDescriptorStream.cpp
  oUTF16StringStream.cpp
  SmallBlockAllocator.cpp
  UTF16OutputStream.cpp)
if(WIN32)
  # The standard streams write to a console as UTF-16.
  list(APPEND QUORUN_CORE_SOURCES ConsoleOutputWindows.cpp)
endif()
list(TRANSFORM QUORUN_CORE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/vaziduze/src/)

set(QUORUN_LIBRARY_SOURCES
  CaseExecutor.cpp
  CheckOutcome.cpp
  ContextScope.cpp
  DeclarationTable.cpp
  DeclaredTestCase.cpp
  ElapsedLineMemo.cpp
  ExceptionText.cpp
  FailureText.cpp
  LogPositionIndex.cpp
  PackedLogText.cpp
  TestDeclaration.cpp
  commands/CommandTexts.cpp
  commands/DriverCommand.cpp
  commands/List.cpp
  commands/Run.cpp
  core/EndLine.cpp
  SelectionChanges.cpp
  core/SuiteContract.cpp
  DurationText.cpp
  Module.cpp
  RegistrationScopes.cpp
  RegistryEntry.cpp
  RegistryTable.cpp
  RunObserver.cpp
  RunningTest.cpp
  ShapeText.cpp
  SkipTest.cpp
  CaseSelector.cpp
  SiblingShuffle.cpp
  SuiteSelection.cpp
  Test.cpp
  TestCaseBase.cpp
  TestContext.cpp
  TestDriver.cpp
  TestError.cpp
  TestFailure.cpp
  TestFilter.cpp
  TestFunction.cpp
  TestLister.cpp
  TestLog.cpp
  TestLogTable.cpp
  TestOutcome.cpp
  TestQualifier.cpp
  TestRegistry.cpp
  TestRunner.cpp
  TestStopwatch.cpp
  TestSuite.cpp
  TestVisitor.cpp
  ThrowTestFailure.cpp
  TraceLines.cpp
  TraceText.cpp
  ValueText.cpp)
list(TRANSFORM QUORUN_LIBRARY_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)

# Every library exports exactly what its export macro marks, in any build that adds it, and
# its code may go into a shared object (a static build linked into a module or a host).
function(quorun_hide_and_relocate target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
endfunction()

function(quorun_core_library target kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "UNPOOLED" "" "OPTIONS")
  add_library(${target} ${kind} ${QUORUN_CORE_SOURCES})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/vaziduze/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  quorun_hide_and_relocate(${target})
  target_compile_definitions(${target} PRIVATE VAZIDUZE_BUILDING)
  if(arg_UNPOOLED)
    target_compile_definitions(${target} PUBLIC VAZIDUZE_POOL_BLOCKS=0)
  endif()
  target_compile_options(${target} PRIVATE ${arg_OPTIONS})
  target_compile_features(${target} PUBLIC cxx_std_17)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:quorun_warnings>)
endfunction()

function(quorun_library target kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "INTERNAL_HEADERS" "CORE" "OPTIONS")
  if(NOT arg_CORE)
    message(FATAL_ERROR "quorun_library(${target}): CORE names no core library")
  endif()
  add_library(${target} ${kind} ${QUORUN_LIBRARY_SOURCES})
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  if(arg_INTERNAL_HEADERS)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
  endif()
  quorun_hide_and_relocate(${target})
  target_compile_definitions(${target} PRIVATE QUORUNITTESTING_BUILDING)
  # Calls inside the library to its own exported functions (ShouldStop, Accept, ...) bind
  # directly instead of through the procedure linkage table: nothing may replace them.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-semantic-interposition>)
  if(kind STREQUAL "SHARED" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
  if(kind STREQUAL "STATIC")
    target_compile_definitions(${target} PUBLIC QUORUNITTESTING_STATIC)
  endif()
  target_compile_options(${target} PRIVATE ${arg_OPTIONS})
  target_compile_features(${target} PUBLIC cxx_std_17)
  # Boost's headers are needed by the library and by hosts (TestContext.h, TraceText.h), not by
  # module sources: the installed target (quorunittesting::module) does not ask for them, the
  # installed quorunittesting::quorunittesting adds them (src/CMakeLists.txt).
  target_link_libraries(${target} PUBLIC ${arg_CORE} $<BUILD_INTERFACE:Boost::headers>
                        PRIVATE Boost::headers $<BUILD_INTERFACE:quorun_warnings>)
endfunction()
