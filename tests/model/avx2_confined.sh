#!/bin/sh
# AVX2 code cannot reach a processor without it: none of the model's objects
# but the AVX2 lane file holds a VEX-encoded instruction; the AVX2 lane file
# defines nothing the linker could share with another file (no weak symbol, no
# COMDAT group, as inline functions from shared headers would give); and in
# each linked program every function with a VEX instruction is one of the
# AVX2 lane file's own.
# Usage: avx2_confined.sh OBJECT... -- PROGRAM...
set -eu

objects=""
programs=""
after=0
for arg; do
    if [ "$arg" = -- ]; then
        after=1
    elif [ "$after" = 0 ]; then
        objects="$objects $arg"
    else
        programs="$programs $arg"
    fi
done

# The functions of a disassembly that hold a VEX instruction (a mnemonic with
# a v in front, the VMX ones aside) or a ymm/zmm register, one a line.
vex_functions() {
    objdump -d --no-show-raw-insn "$1" | awk '
        /^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3); next }
        {
            n = split($0, part, "\t")
            if (n < 2) next
            m = part[2]
            sub(/ .*/, "", m)
            vex = m ~ /^v/ && m !~ /^(verr|verw|vmcall|vmlaunch|vmresume|vmxoff|vmxon|vmread|vmwrite|vmptrld|vmptrst|vmclear|vmfunc)$/
            if ((vex || $0 ~ /%[yz]mm/) && fn != "" && !(fn in seen)) { seen[fn] = 1; print fn }
        }'
}

failed=0
avx2=""
for o in $objects; do
    case "$o" in
    *frame_lanes_avx2*) avx2="$o" ;;
    *)
        found=$(vex_functions "$o")
        if [ -n "$found" ]; then
            echo "$o holds VEX instructions in:"
            echo "$found" | c++filt | sed 's/^/  /'
            failed=1
        fi
        ;;
    esac
done
if [ -z "$avx2" ]; then
    echo "no AVX2 lane object among the objects"
    exit 1
fi

shared=$(nm --defined-only "$avx2" | awk '$2 ~ /^[WwVvu]$/ { print $3 }')
if [ -n "$shared" ]; then
    echo "$avx2 defines inline functions the linker may take for another file:"
    echo "$shared" | c++filt | sed 's/^/  /'
    failed=1
fi
if readelf -g "$avx2" | grep -q "COMDAT group"; then
    echo "$avx2 holds COMDAT groups:"
    readelf -g "$avx2" | grep "COMDAT group" | sed 's/^/  /'
    failed=1
fi

own=$(nm --defined-only "$avx2" | awk '$2 ~ /^[Tt]$/ { print $3 }')
checked=0
for p in $programs; do
    if [ ! -f "$p" ]; then
        echo "no program $p"
        exit 1
    fi
    stray=$(vex_functions "$p" | grep -vxF "$own" || true)
    if [ -n "$stray" ]; then
        echo "$p runs VEX instructions outside the AVX2 lane file, in:"
        echo "$stray" | c++filt | sed 's/^/  /'
        failed=1
    fi
    checked=$((checked + 1))
done
[ "$failed" = 0 ] && echo "VEX code only in $(basename "$avx2"); $checked programs checked"
exit "$failed"
