# bash completion for tolvane, tolvane-start, tolvane-sweep and tolvane-pattern.
# Each command's options are the ones its --help shows (a test compares them).

_tolvane_options() {
  case $1 in
    tolvane | tolvane-start) opts="-h --help -V --version" ;;
    tolvane-sweep) opts="-p --patterns -o --out -O --out-dir --csv --comments -n --points --strict --plot --format --report --distance --herp --verp --antenna-height --type --elements --spacing --limits --limit-values --frequency --json --curve --digits --check --units --height --average --heights --site --map --map-heights --plan --plan-extent --plan-step --zones --stations --top --threads -h --help -V --version" ;;
    tolvane-pattern) opts="-b --both -H --horizontal -v --vertical -t --to -n --name -d --db -N --normalise --dry-run -h --help -V --version" ;;
  esac
}

_tolvane() {
  local cur prev opts
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  _tolvane_options "$1"

  case $prev in
    --limits)
      mapfile -t COMPREPLY < <(compgen -W "us icnirp2020 none" -- "$cur")
      return
      ;;
    --units)
      mapfile -t COMPREPLY < <(compgen -W "uW/cm2 W/m2 mW/cm2 V/m percent" -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "png svg pdf" -- "$cur")
      return
      ;;
    -O | --out-dir)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    -p | --patterns | -o | --out | --plot | --report | --site | --map | --plan | --zones | --stations | \
      -b | --both | -H | --horizontal | -v | --vertical | -t | --to)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    -n | --points | --distance | --herp | --verp | --antenna-height | --type | --elements | \
      --spacing | --limit-values | --frequency | --height | --heights | --map-heights | --top | \
      --threads | --digits | --name | --plan-extent | --plan-step)
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

complete -o filenames -F _tolvane tolvane tolvane-start tolvane-sweep tolvane-pattern
