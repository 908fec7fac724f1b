// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The commands the port check advises, written for who runs them: with sudo
// for a user, without it for root; without module commands where the kernel
// loads no modules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace check {

class Advice {
public:
    Advice(bool root, bool modulesLoadable) : m_root(root), m_modulesLoadable(modulesLoadable) {}

    // `command` run with root's rights.
    [[nodiscard]] std::string asRoot(std::string_view command) const;
    // `text` piped into a file that only root may write.
    [[nodiscard]] std::string intoFile(std::string_view text, std::string_view file) const;
    [[nodiscard]] bool modulesLoadable() const { return m_modulesLoadable; }
    // Loading each module in turn; none where the kernel loads no modules.
    [[nodiscard]] std::vector<std::string> load(std::initializer_list<std::string_view> modules) const;
    // The port's drivers unloaded and loaded again, so that they take new
    // options or look for the port anew; empty where the kernel loads none.
    [[nodiscard]] std::string reload() const;
    // `first` and then the reload, or `first` alone where nothing reloads.
    [[nodiscard]] std::string thenReload(std::string_view first) const;

private:
    bool m_root;
    bool m_modulesLoadable;
};

} // namespace check
