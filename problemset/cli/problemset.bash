# bash completion of problemset: its commands (and mutants merge), each command's options, the words --format and
# --progress take, the problems of the set for --problems, the solutions and submissions for
# run, and file names where an option takes a file or folder. The set is the one the command
# would take: --source on the line, else the nearest problems.yaml at or above the working folder.

# The set's folder, or nothing.
_problemset_set() {
    local dir="" i
    for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do
        if [[ ${COMP_WORDS[i]} == --source ]]; then
            dir=${COMP_WORDS[i + 1]}
            [[ $dir == = ]] && dir=${COMP_WORDS[i + 2]}
        fi
    done
    if [[ -n $dir ]]; then
        dir=${dir/#\~/$HOME}
        [[ -f $dir/problems.yaml ]] && printf '%s\n' "$dir"
        return
    fi
    dir=$PWD
    while [[ ! -f $dir/problems.yaml ]]; do
        [[ -z $dir ]] && return
        dir=${dir%/*}
    done
    printf '%s\n' "${dir:-/}"
}

# The problems a problems.yaml lists: the file holds the one key, so every word after it is one.
_problemset_problems() {
    awk '{ sub(/#.*/, "") }
         /^problems:/ { found = 1; sub(/^problems:/, "") }
         found { sub(/^[ \t]*-[ \t]/, " "); gsub(/[][,"\047]/, " "); n = split($0, w); for (k = 1; k <= n; k++) print w[k] }' \
        "$1/problems.yaml" 2>/dev/null
}

# The solutions (from each plan) and submissions (one source each) of the set.
_problemset_programs() {
    local set p f
    set=$(_problemset_set)
    [[ -n $set ]] || return
    for p in $(_problemset_problems "$set"); do
        awk '/^solutions:/ { sub(/^solutions:/, ""); gsub(/[][,"\047]/, " "); n = split($0, w); for (k = 1; k <= n; k++) print w[k] }' \
            "$set/$p/plan.yaml" 2>/dev/null
        for f in "$set/$p"/submissions/*/*.cpp; do
            [[ -f $f ]] || continue
            f=${f##*/}
            printf '%s\n' "${f%.cpp}"
        done
    done
}

_problemset() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    # With = among the word breaks, --format=le arrives as three words: --format, = and le.
    if [[ $cur == = ]]; then
        cur=""
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()

    local valued=" --tools --source --problems --jobs --timeout --json --out --format --progress --mutant --shard --changed-since --tests --programs --seconds --seed --rounds "
    local command="" positionals=0 first="" i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $valued == *" $word "* ]]; then
            ((++i))
            [[ ${COMP_WORDS[i]} == = ]] && ((++i))
        elif [[ $word != -* && -z $command ]]; then
            command=$word
        elif [[ $word != -* ]]; then
            ((++positionals))
            [[ -z $first ]] && first=$word
        fi
    done

    case $prev in
    --format) mapfile -t COMPREPLY < <(compgen -W "legacy 2025-09" -- "$cur"); return ;;
    --progress) mapfile -t COMPREPLY < <(compgen -W "auto plain none" -- "$cur"); return ;;
    --problems)
        # A comma-separated list: complete its last name, keeping those before it.
        local before=""
        [[ $cur == *,* ]] && before=${cur%,*},
        mapfile -t COMPREPLY < <(compgen -P "$before" -W "$(_problemset_problems "$(_problemset_set)")" -- "${cur##*,}")
        return
        ;;
    --out | --tools | --source)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --json)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --changed-since)
        mapfile -t COMPREPLY < <(compgen -W "$(git for-each-ref --format='%(refname:short)' 2>/dev/null)" -- "$cur")
        return
        ;;
    --jobs | --timeout | --seconds | --seed | --rounds | --mutant | --shard | --tests | --programs) return ;;
    esac

    local common="--help --tools --source --problems --jobs --timeout --json" options
    case $command in
    "") options="--help --version" ;;
    build | zip) options="$common --out --format" ;;
    verify) options="$common --out --format --progress --fresh --tests --programs" ;;
    stress) options="$common --seconds --seed --rounds" ;;
    mutants)
        options="$common --out --keep --fresh --mutant --shard --changed-since --tests --programs"
        [[ $first == merge ]] && options="--help --json"
        ;;
    run) options="$common --out --show" ;;
    report) options="$common --out --open" ;;
    timelimit) options="$common --out" ;;
    new) options="--help --source" ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "build verify stress zip mutants run report timelimit new" -- "$cur")
    elif [[ $command == mutants && $positionals -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "merge" -- "$cur")
    elif [[ $command == mutants && $first == merge ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    elif [[ $command == run && $positionals -eq 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_problemset_programs)" -- "$cur")
    fi
}

complete -F _problemset problemset
