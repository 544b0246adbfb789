# shellcheck shell=bash
# The README as the release tests read it, sourced by tests/release/run and
# tests/release/containers.sh: a section's text, its commands and its
# prose, as the README gives them. readme names the file; README.md, from
# the top of the tree, unless the script that sources this sets it.
readme=${readme:-README.md}

# The text of a section (## or ###, by its heading's words), to the next
# heading.
section() {
    awk -v h="$1" '/^#+ / { on = ($0 ~ "^#+ " h "$"); next } on' "$readme"
}
# The indented lines of a section that begin with the text given, less a
# trailing " &&".
readme_commands() {
    section "$1" | grep "^    $2" | sed 's/^    //; s/ &&$//'
}
# A section's text as one line, for what its sentences say.
prose() {
    section "$1" | tr '\n' ' '
}
