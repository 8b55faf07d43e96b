# SPDX-License-Identifier: MIT
# bash completion for list-entries: its options and dialects, FILE as a file
# name, SECTION from the names that `list-entries --sections FILE` prints,
# and the NAME of --get and --get-all from those that `list-entries --values`
# prints, quoted for the shell.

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
    local option_re='^--(si|siz|size|st|sta|star|start|di|dia|dial|diale|dialec|dialect|de|def|defa|defau|defaul|default)$'
    local dialect_re='^--(di|dia|dial|diale|dialec|dialect)$'
    if [[ $prev =~ $dialect_re ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'default python git' -- "$cur")
        return
    fi
    if [[ $prev =~ $option_re ]]; then
        return # a number
    fi
    $split && return

    # The operands so far, as getopt_long would take them, the mode, and
    # the options that say how FILE is read, for the runs below.
    local i word operands=() mode=list reading=() options_end=false
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if ! $options_end; then
            case $word in
                --) options_end=true; continue ;;
                --se | --sec | --sect | --secti | --sectio | --section | --sections)
                    mode=sections; continue ;;
                --va | --val | --valu | --value | --values)
                    mode=values; continue ;;
                --get)
                    mode='get'; continue ;;
                --get- | --get-a | --get-al | --get-all) # as --get
                    mode='get'; continue ;;
                --lis | --list) # FILE alone, as --sections
                    mode=sections; continue ;;
                --di=* | --dia=* | --dial=* | --diale=* | --dialec=* | --dialect=*)
                    reading+=("--dialect=$(_list_entries_dequote "${word#*=}")"); continue ;;
                --i | --ig* | --sk* | --b | --ba*)
                    reading+=("$word"); continue ;;
                -[!-]*)
                    [[ $word == *i* ]] && reading+=(-i)
                    continue ;;
                -?*)
                    if [[ $word =~ $dialect_re ]]; then
                        reading+=("--dialect=$(_list_entries_dequote "${words[i + 1]}")")
                    fi
                    [[ $word =~ $option_re ]] && ((i++))
                    continue ;;
            esac
        fi
        operands+=("$word")
    done

    if [[ $cur == -?* ]] && ! $options_end; then
        mapfile -t COMPREPLY < <(compgen -W '--size --start --raw --sections
            --values --get --get-all --default --list --zero --escape --literal
            --dialect --ignore-case --skip-bad-lines --bare-names --help
            --version' -- "$cur")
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
    local wanted=2
    [[ $mode == sections ]] && wanted=1
    [[ $mode == get ]] && wanted=3
    if ((${#operands[@]} >= wanted)); then
        return
    fi

    local file prefix name names
    file=$(_list_entries_dequote "${operands[0]}")
    [[ $file == '~'* ]] && __expand_tilde_by_ref file
    prefix=$(_list_entries_dequote "$cur")
    if ((${#operands[@]} == 1)); then
        mapfile -t names < <("$1" --sections --literal "${reading[@]}" -- "$file" 2>/dev/null)
    else
        # NAME of --get and --get-all: the entries of SECTION, each once. A value may hold
        # a newline, so each entry ends with NUL; a name ends at its first '='.
        local section entry
        local -A seen=()
        section=$(_list_entries_dequote "${operands[1]}")
        names=()
        while IFS= read -r -d '' entry; do
            name=${entry%%=*}
            [[ -n ${seen["x$name"]-} ]] && continue
            seen["x$name"]=1
            names+=("$name")
        done < <("$1" --values --literal -z "${reading[@]}" -- "$file" "$section" 2>/dev/null)
    fi
    for name in "${names[@]}"; do
        [[ $name == "$prefix"* ]] || continue
        name=$(printf %q "$name")
        [[ $name == -* ]] && name=$dashes$name
        COMPREPLY+=("$name")
    done
} &&
    complete -F _list_entries list-entries
