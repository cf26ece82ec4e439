#!/usr/bin/env bash
# Checks what a shipped binary shows the loader: exactly the expected export
# names (plain, undecorated) and imports from Windows system DLLs only, so
# no compiler runtime DLL (libgcc, libstdc++, libwinpthread) is needed.
# usage: check_binary_links.sh OBJDUMP FILE "EXPECTED EXPORTS"
set -u
objdump=$1
file=$2
expected_exports=$3

dump=$("$objdump" -p "$file") || { echo "FAIL: $objdump -p $file failed"; exit 1; }

# Entries of the export name table, e.g. "	[   0] InitPlugin".
exports=$(printf '%s\n' "$dump" | awk '
    /\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
    inside && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
    inside { inside = 0 }' | sort | tr '\n' ' ' | sed 's/ $//')
wanted=$(printf '%s\n' $expected_exports | sort | tr '\n' ' ' | sed 's/ $//')
imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ { print $3 }')

echo "$file"
echo "exports: ${exports:-(none)}"
echo "imports: $(echo $imports)"

status=0
if [ "$exports" != "$wanted" ]; then
    echo "FAIL: exports are '${exports}', expected '${wanted}'"
    status=1
fi

system_dlls=" kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll uxtheme.dll ntdll.dll "
for dll in $imports; do
    lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
    case $lower in
        libgcc*|libstdc++*|libwinpthread*)
            echo "FAIL: imports the compiler runtime DLL $dll (not linked statically)"
            status=1
            continue ;;
    esac
    case $system_dlls in
        *" $lower "*) ;;
        *) echo "FAIL: imports $dll, which is not a Windows system DLL"; status=1 ;;
    esac
done
[ -n "$imports" ] || { echo "FAIL: no import table found"; status=1; }

[ $status -eq 0 ] && echo "OK"
exit $status
