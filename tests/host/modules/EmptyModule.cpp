// A module that registers no test at all.
#include <quorunittesting/quorunittesting.h>
