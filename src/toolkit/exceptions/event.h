// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Event<>: a component's event with one handler, a method of the window that
// owns the component, and guarded(), the gate to the default exception handler.
//
// Qt's signals do not fit the windows' rules: an exception must never cross
// Qt's event loop, and a handler the tool's own code raises (a text assigned
// inside a handler) must run at once, nested, with its exception reaching the
// handler that assigned the text, which leaves the rest of that handler
// undone. So an event raised by the tool's code runs its handler directly
// (operator()), and one from the event loop (user input, timer ticks) goes
// through dispatch(), which ends an exception in the default exception handler.
#pragma once

#include <exception>
#include <functional>

namespace toolkit {

// What guarded() does with an exception that ends a handler. The application
// object registers its box; until then, and after it has gone, the message
// goes to standard error.
using ExceptionHandler = void (*)(const std::exception_ptr &error);

// Makes `handler` the default exception handler (nullptr: standard error);
// returns the one it replaces.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

// Runs `work`; an exception thrown by it goes to the default exception handler.
void guarded(const std::function<void()> &work);

template <typename... Args>
class Event {
public:
    template <typename Receiver>
    void connect(Receiver *receiver, void (Receiver::*handler)(Args...))
    {
        m_handler = [receiver, handler](Args... args) { (receiver->*handler)(args...); };
    }

    // A handler that wraps a method, for instance in a guard of the window's own.
    void connect(std::function<void(Args...)> handler) { m_handler = std::move(handler); }

    [[nodiscard]] bool isConnected() const { return static_cast<bool>(m_handler); }

    // For events the tool's own code raises: exceptions reach the caller.
    void operator()(Args... args) const
    {
        if (m_handler)
            m_handler(args...);
    }

    // For events that come from the event loop.
    void dispatch(Args... args) const
    {
        guarded([&] { (*this)(args...); });
    }

private:
    std::function<void(Args...)> m_handler;
};

} // namespace toolkit
