# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# The hardening Debian builds its packages with. The linker's read-only
# relocations, resolved at start (relro, now), and position-independent
# executables hold for every build; the fortified libc functions and the stack
# protector need an optimising build and are added to the release ones.

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(velkan_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
    "$<${velkan_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    "$<${velkan_optimised}:-fstack-protector-strong>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
