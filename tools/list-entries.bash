# SPDX-License-Identifier: MIT
# bash completion for list-entries: its options, FILE as a file name, and
# SECTION from the names that `list-entries --sections FILE` prints, quoted
# for the shell.

# The text that word stands for when it holds only quotes and backslashes;
# a word that expands anything ($, `) is taken as it is, never run.
_list_entries_dequote()
{
    local word=$1 text="" quote="" c i
    if [[ $word == *[\$\`]* ]]; then
        printf %s "$word"
        return
    fi
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote="" || text+=$c
        elif [[ $c == "\\" ]]; then
            ((i++))
            c=${word:i:1}
            [[ $quote == '"' && $c != [\"\\] ]] && text+='\'
            text+=$c
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        elif [[ $c == '"' ]]; then
            [[ -z $quote ]] && quote='"' || quote=""
        else
            text+=$c
        fi
    done
    printf %s "$text"
}

_list_entries()
{
    local cur prev words cword split
    _init_completion -s || return

    # getopt_long takes any prefix that names one option alone.
    local option_re='^--(si|siz|size|st|sta|star|start)$'
    if [[ $prev =~ $option_re ]]; then
        return # a number
    fi
    $split && return

    # The operands so far, as getopt_long would take them.
    local i word operands=() sections=false options_end=false
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if ! $options_end; then
            case $word in
                --) options_end=true; continue ;;
                --se | --sec | --sect | --secti | --sectio | --section | --sections)
                    sections=true; continue ;;
                -?*)
                    [[ $word =~ $option_re ]] && ((i++))
                    continue ;;
            esac
        fi
        operands+=("$word")
    done

    if [[ $cur == -?* ]] && ! $options_end; then
        mapfile -t COMPREPLY < <(compgen -W '--size --start --raw --sections
            --escape --literal --help --version' -- "$cur")
        return
    fi
    # A word that begins with - goes after --, or as ./-FILE, so that it is
    # not taken as options.
    local dashes=""
    $options_end || dashes="-- "
    if ((${#operands[@]} == 0)); then
        _filedir
        [[ -n $dashes ]] && COMPREPLY=("${COMPREPLY[@]/#-/./-}")
        return
    fi
    if $sections || ((${#operands[@]} > 1)); then
        return
    fi

    local file prefix name names
    file=$(_list_entries_dequote "${operands[0]}")
    [[ $file == '~'* ]] && __expand_tilde_by_ref file
    prefix=$(_list_entries_dequote "$cur")
    mapfile -t names < <("$1" --sections --literal -- "$file" 2>/dev/null)
    for name in "${names[@]}"; do
        [[ $name == "$prefix"* ]] || continue
        name=$(printf %q "$name")
        [[ $name == -* ]] && name=$dashes$name
        COMPREPLY+=("$name")
    done
} &&
    complete -F _list_entries list-entries
