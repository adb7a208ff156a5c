#pragma once

#include <exception>
#include <utility>

// The first exception a reader's call threw, thrown again by every later call: a reader that failed once fails
// the same way ever after instead of reading on from wherever the failure left it.
class StickyFailure {
public:
    // Runs `call`, unless an earlier one threw: then throws that again.
    template <typename Call> decltype(auto) run(Call&& call) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        try {
            return std::forward<Call>(call)();
        } catch (...) {
            m_failure = std::current_exception();
            throw;
        }
    }

private:
    std::exception_ptr m_failure;
};
