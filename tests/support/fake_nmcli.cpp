/*
 * Writes a bash script named nmcli into a temporary folder, together with the files it answers
 * from: profiles, an empty active list, and on request fail or hang. Every call appends its
 * arguments to calls; an activation copies its passwd-file to passwd and adds the escaped name to
 * active, and a deactivation removes that line. The methods only write or read these files, so a
 * test sets them up before the program under test runs and reads calls, active and passwd
 * afterwards. PutOnPath puts the folder in front of PATH for this process and its children, and
 * the destructor restores it.
 */
#include "tests/support/fake_nmcli.h"

#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The connection name is the argument after "id". The two listings answer only their exact
// argument strings. An activation copies the password file before it checks hang and then fail, so
// a failing or hanging call still leaves passwd. Anything not understood exits with 2.
constexpr const char* kScript = R"sh(#!/bin/bash
# Records each call and answers from the files beside it.
here="$(dirname "$0")"
printf '%s\n' "$*" >> "$here/calls"
args=("$@")
name=""
for ((i = 0; i < ${#args[@]}; i++)); do
    [ "${args[$i]}" = id ] && name="${args[$((i + 1))]}"
done
# Listings write ":" in a name as "\:", as nmcli's terse output does.
listed="${name//:/\\:}"
case "$*" in
"-t -f NAME,TYPE connection show") cat "$here/profiles" ;;
"-t -f NAME connection show --active") cat "$here/active" ;;
*"connection up id"*)
    for ((i = 0; i < ${#args[@]}; i++)); do
        [ "${args[$i]}" = passwd-file ] && cp "${args[$((i + 1))]}" "$here/passwd"
    done
    [ -f "$here/hang" ] && exec sleep 60
    if [ -f "$here/fail" ]; then cat "$here/fail" >&2; exit 4; fi
    printf '%s\n' "$listed" >> "$here/active" ;;
*"connection down id"*)
    grep -vxF -- "$listed" "$here/active" > "$here/active.new"
    mv "$here/active.new" "$here/active" ;;
*"connection modify --temporary id"*) ;;
*) echo "Error: not understood: $*" >&2; exit 2 ;;
esac
)sh";

} // namespace

CVQFakeNmcli::CVQFakeNmcli(const std::string& profiles) {
    const std::string script = m_dir.File("nmcli");
    vq::test::WriteFile(script, kScript);
    // owner_all makes the script executable for the owner and replaces every other permission bit.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    vq::test::WriteFile(m_dir.File("profiles"), profiles);
    vq::test::WriteFile(m_dir.File("active"), "");
}

CVQFakeNmcli::~CVQFakeNmcli() {
    // Only an object that called PutOnPath restores PATH, so one never put on it leaves PATH
    // alone.
    if (m_onPath)
        ::setenv("PATH", m_oldPath.c_str(), 1);
}

void CVQFakeNmcli::PutOnPath() {
    const char* path = std::getenv("PATH");
    // An unset PATH is kept as the empty string, so afterwards PATH is set but empty rather than
    // unset.
    m_oldPath = path ? path : "";
    m_onPath = true;
    ::setenv("PATH", (Folder() + ":" + m_oldPath).c_str(), 1);
}

void CVQFakeNmcli::SetActive(const std::string& lines) {
    vq::test::WriteFile(m_dir.File("active"), lines);
}

// The file stays, so every later activation fails until the folder goes away.
void CVQFakeNmcli::FailWith(const std::string& message) {
    vq::test::WriteFile(m_dir.File("fail"), message);
}

void CVQFakeNmcli::HangOnActivation() {
    vq::test::WriteFile(m_dir.File("hang"), "");
}

std::vector<std::string> CVQFakeNmcli::Calls() const {
    std::vector<std::string> calls;
    const std::string text = vq::test::ReadFile(m_dir.File("calls"));
    std::size_t start = 0;
    // Splits on newlines; text after the last newline is not returned as a call.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        calls.push_back(text.substr(start, end - start));
    return calls;
}

std::string CVQFakeNmcli::Active() const {
    return vq::test::ReadFile(m_dir.File("active"));
}

std::string CVQFakeNmcli::PasswordFileSeen() const {
    return vq::test::ReadFile(m_dir.File("passwd"));
}
