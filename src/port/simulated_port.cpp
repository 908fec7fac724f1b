#include "port/simulated_port.h"

namespace port {

void SimulatedPort::out(int, std::int32_t value)
{
    m_register = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t SimulatedPort::in(int) { return m_register; }

} // namespace port
