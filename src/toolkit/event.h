// A component event: one handler, bound to a method of the window that owns the
// component, as the windows were designed. Events raised by the tool's own code
// (an assignment inside a handler) run the handler directly, so an exception
// leaves the rest of the assigning handler undone; events from the event loop
// (user input, timer ticks) end in the application's default exception handler.
#pragma once

#include <functional>

namespace toolkit {

// Runs `work`; an exception thrown by it is shown by the default exception handler.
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
