# Bash completion of morva-pack: its commands, each command's options, and
# file names where a command takes files (folders after -d, nothing after
# -j or after a text command). The option lists are checked against each
# command's --help by tests/install/manual_test.py.

_morva_pack_options() {
    case $1 in
    pack | unpack) echo "-o -d -c -f -j -q --sync --help" ;;
    verify | info) echo "-j -q --help" ;;
    md5) echo "--gbk --help" ;;
    base64) echo "--standard --decode --gbk --help" ;;
    hwcode) echo "--help" ;;
    esac
}

_morva_pack() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="pack unpack verify info md5 base64 hwcode help"
    COMPREPLY=()

    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}
    if [ "$command" = help ]; then
        [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "${commands% help}" -- "$cur"))
        return
    fi
    case $previous in
    -j) return ;;
    -d)
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    -o)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    esac
    if [ "${cur#-}" != "$cur" ]; then
        COMPREPLY=($(compgen -W "$(_morva_pack_options "$command")" -- "$cur"))
        return
    fi
    case $command in
    pack | unpack | verify | info) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}

complete -o filenames -F _morva_pack morva-pack
