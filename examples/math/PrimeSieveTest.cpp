/*
 * Trial division and a sieve work out primality independently, and the test wants the same answer
 * from both for each number from 2 to 1000.
 */
#include "PrimeSieveTest.h"

#include <quorunittesting/Testing.h>

#include <cstddef>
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
    const std::size_t limit = 1000;
    std::vector<bool> composite(limit + 1, false);
    for (std::size_t number = 2; number <= limit; ++number) {
        if (!composite[number]) {
            // Starting at the square is enough, because a smaller multiple has a smaller prime
            // factor: 15 was crossed out by 3 before 5 starts at 25.
            for (std::size_t multiple = number * number; multiple <= limit; multiple += number) {
                composite[multiple] = true;
            }
        }
        QUORUN_CHECK_EQ(IsPrime(static_cast<int>(number)), !composite[number]) << "for " << number;
    }
}

} // namespace examples
