#!/usr/bin/env bash
# Checks that the generated tables are what their generators write today, byte
# for byte: the code page 936 tables, the formula function table, the
# built-in formula table and the pinyin initials table.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

python3 scripts/gen_cp936.py >"$work/Cp936Table.cpp"
if ! cmp -s "$work/Cp936Table.cpp" base/clib/Cp936Table.cpp; then
    echo "base/clib/Cp936Table.cpp differs from what scripts/gen_cp936.py writes"
    status=1
fi

python3 formula/tools/gen_func_table.py "$work/FuncTableData.inc" >/dev/null
if ! cmp -s "$work/FuncTableData.inc" formula/FuncTableData.inc; then
    echo "formula/FuncTableData.inc differs from what formula/tools/gen_func_table.py writes"
    status=1
fi
python3 formula/tools/gen_builtin_formulas.py "$work/BuiltinFormulasData.inc"
if ! cmp -s "$work/BuiltinFormulasData.inc" formula/BuiltinFormulasData.inc; then
    echo "formula/BuiltinFormulasData.inc differs from what formula/tools/gen_builtin_formulas.py writes"
    status=1
fi
python3 scripts/gen_pinyin.py >"$work/PinyinTable.cpp"
if ! cmp -s "$work/PinyinTable.cpp" SessionManager/PinyinTable.cpp; then
    echo "SessionManager/PinyinTable.cpp differs from what scripts/gen_pinyin.py writes"
    status=1
fi
exit $status
