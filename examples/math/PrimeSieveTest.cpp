#include "PrimeSieveTest.h"

#include <quorunittesting/Testing.h>

#include <vector>

namespace examples {

bool IsPrime(int inNumber) {
    if (inNumber < 2) {
        return false;
    }
    for (int divisor = 2; divisor * divisor <= inNumber; ++divisor) {
        if (inNumber % divisor == 0) {
            return false;
        }
    }
    return true;
}

PrimeSieveTest::PrimeSieveTest() : TestCaseBase(u"Sieve") {}

// Compares IsPrime with the sieve of Eratosthenes up to 1000.
void PrimeSieveTest::Execute(quorunittesting::TestContext&) {
    const int limit = 1000;
    std::vector<bool> composite(limit + 1, false);
    for (int number = 2; number <= limit; ++number) {
        if (!composite[number]) {
            for (int multiple = number * number; multiple <= limit; multiple += number) {
                composite[multiple] = true;
            }
        }
        QUORUN_CHECK_EQ(IsPrime(number), !composite[number]) << "for " << number;
    }
}

} // namespace examples
