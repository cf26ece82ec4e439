#!/usr/bin/env bash
# Checks a shipped binary as the loader and an operator see it: exactly the
# expected export names (plain, undecorated); imports from Windows system
# DLLs only, so no compiler runtime DLL (libgcc, libstdc++, libwinpthread) is
# needed; stripped (no debug sections, no symbol table); ASLR and DEP on
# (DYNAMIC_BASE, NX_COMPAT) with the relocations ASLR needs; and a version
# resource (VERSIONINFO, resource type 16).
# usage: check_binary_links.sh OBJDUMP FILE "EXPECTED EXPORTS"
set -u
objdump=$1
file=$2
expected_exports=$3

dump=$("$objdump" -p "$file") || { echo "FAIL: $objdump -p $file failed"; exit 1; }
sections=$("$objdump" -h "$file") || { echo "FAIL: $objdump -h $file failed"; exit 1; }

# Entries of the export name table, e.g. "	[   0] InitPlugin".
exports=$(printf '%s\n' "$dump" | awk '
    /\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
    inside && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
    inside { inside = 0 }' | sort | tr '\n' ' ' | sed 's/ $//')
wanted=$(printf '%s\n' $expected_exports | sort | tr '\n' ' ' | sed 's/ $//')
imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ { print $3 }')
debug_sections=$(printf '%s\n' "$sections" | awk '$2 ~ /^\.debug/ { print $2 }')
characteristics=$(printf '%s\n' "$dump" | awk '
    /^Characteristics/ { inside = 1; next }
    inside && /^\t/ { sub(/^\t+/, ""); print; next }
    inside { inside = 0 }' | tr '\n' ',')
dll_characteristics=$(printf '%s\n' "$dump" | awk '
    /^DllCharacteristics/ { inside = 1; next }
    inside && /^[ \t]+[A-Z_]+$/ { print $1; next }
    inside { inside = 0 }' | tr '\n' ' ')
relocations=$(printf '%s\n' "$dump" | awk '/Base Relocation Directory/ { print $4 }')
# Resource types are the entries right below the root of the resource tree.
resource_types=$(printf '%s\n' "$dump" | awk '
    /The \.rsrc Resource Directory section/ { inside = 1; next }
    inside && /^[0-9a-f]+   Entry: ID:/ { sub(",", "", $4); print $4 }
    inside && /Resources start at/ { inside = 0 }' | tr '\n' ' ')

echo "$file"
echo "exports: ${exports:-(none)}"
echo "imports: $(echo $imports)"
echo "debug sections: ${debug_sections:-(none)}; characteristics: ${characteristics%,}"
echo "DLL characteristics: ${dll_characteristics:-(none)}; relocations: ${relocations:-(none)} bytes"
echo "resource types: ${resource_types:-(none)}"

status=0
if [ "$exports" != "$wanted" ]; then
    echo "FAIL: exports are '${exports}', expected '${wanted}'"
    status=1
fi

system_dlls=" kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll uxtheme.dll ntdll.dll ws2_32.dll "
for dll in $imports; do
    lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
    case $lower in
        libgcc*|libstdc++*|libwinpthread*|libssp*)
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

if [ -n "$debug_sections" ]; then
    echo "FAIL: not stripped, has debug sections: $(echo $debug_sections)"
    status=1
fi
case ",$characteristics" in
    *",symbols stripped,"*) ;;
    *) echo "FAIL: not stripped, it has a symbol table"; status=1 ;;
esac
case ",$characteristics" in
    *",relocations stripped,"*) echo "FAIL: marked as without relocations"; status=1 ;;
esac
for flag in DYNAMIC_BASE NX_COMPAT; do
    case " $dll_characteristics" in
        *" $flag "*) ;;
        *) echo "FAIL: $flag is not set"; status=1 ;;
    esac
done
if [ -z "$relocations" ] || [ $((16#$relocations)) -eq 0 ]; then
    echo "FAIL: no relocations: the loader cannot move it, so DYNAMIC_BASE does nothing"
    status=1
fi
case " $resource_types" in
    *" 0x000010 "*) ;;
    *) echo "FAIL: no version resource (VERSIONINFO, type 16)"; status=1 ;;
esac

[ $status -eq 0 ] && echo "OK"
exit $status
