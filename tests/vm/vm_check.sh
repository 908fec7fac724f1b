#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# velkan --check in the virtual PC (vm_run.sh), on the kernel's own drivers:
# each state of the port a user meets, brought about here as root, with the
# exact report the check must print and its exit status. Between the states
# the modules are put back as vm_run.sh loaded them.
# Usage: vm_check.sh BUILD_DIR [--show]  (--show prints each report and
# compares nothing)
set -euo pipefail

build=$(cd "${1:?usage: vm_check.sh BUILD_DIR}" && pwd)
show=${2:-}
program=$build/src/velkan
device=/dev/parport0
work=$(mktemp -d)
chmod 711 "$work"
case_name=''
holder=''

cleanup() {
    [[ -z $holder ]] || kill -KILL "$holder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "vm_check: FAIL${case_name:+ ($case_name)}: $1"
    exit 1
}

# drivers ARGS...: parport_pc loaded afresh with ARGS, then ppdev; lp not loaded.
drivers() {
    rmmod lp ppdev parport_pc 2>/dev/null || true
    modprobe parport_pc "$@" || fail "modprobe parport_pc $* failed"
    modprobe ppdev || fail "modprobe ppdev failed"
    [[ -c $device ]] || fail "no $device after loading the drivers"
}

# checked NAME STATUS [USER]: velkan --check as root or USER (with its own
# groups) must end with STATUS and print the report given on standard input,
# where HOLDER stands for the holder's process id.
checked() {
    local name=$1 expected=$2 user=${3:-} status=0
    if [[ -n $user ]]; then
        timeout 60 setpriv --reuid="$user" --regid=nogroup --init-groups "$program" --check \
            >"$work/$name.out" 2>"$work/$name.err" || status=$?
    else
        timeout 60 "$program" --check >"$work/$name.out" 2>"$work/$name.err" || status=$?
    fi
    if [[ -n $show ]]; then
        cat >/dev/null
        echo "--- $name (status $status)"
        cat "$work/$name.out" "$work/$name.err"
        return
    fi
    [[ ! -s $work/$name.err ]] || fail "standard error holds: $(cat "$work/$name.err")"
    sed "s/HOLDER/${holder:-HOLDER}/g" >"$work/$name.expected"
    diff -u "$work/$name.expected" "$work/$name.out" || fail "the report differs from the one expected"
    ((status == expected)) || fail "--check ended with status $status, not $expected"
    echo "vm_check: ok: $name"
}

case_name="a usable port"
checked usable 0 <<'END'
Parallelport parport0
  Gerät:         /dev/parport0 (crw-------, Besitzer root, Gruppe root)
  Adresse:       0x378 (888), keine erweiterten Register bekannt
  Interrupt:     7
  DMA:           keiner
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen)
  Zugriff:       benutzbar (geöffnet, belegt und wieder freigegeben)

System
  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp
  Benutzer: root (uid 0), Gruppen: root

Ergebnis: benutzbar: /dev/parport0
END

case_name="the printer driver lp holds the port"
modprobe lp || fail "modprobe lp failed"
checked lp_loaded 1 <<'END'
Parallelport parport0
  Gerät:         /dev/parport0 (crw-------, Besitzer root, Gruppe root)
  Adresse:       0x378 (888), keine erweiterten Register bekannt
  Interrupt:     7
  DMA:           keiner
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen)
  Zugriff:       belegt
  Befund: der Druckertreiber lp hält den Port; beim nächsten Start lädt das System ihn wieder, wo /etc/modules oder /etc/modules-load.d/ ihn nennen
    Abhilfe: modprobe -r lp

System
  Module:   geladen: parport, parport_pc, ppdev, lp
  Benutzer: root (uid 0), Gruppen: root

Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar
Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim
END
rmmod lp

case_name="ppdev not loaded"
rmmod ppdev || fail "rmmod ppdev failed"
checked no_ppdev 1 <<'END'
Parallelport parport0
  Gerät:         /dev/parport0: Datei oder Verzeichnis nicht vorhanden (ENOENT)
  Adresse:       0x378 (888), keine erweiterten Register bekannt
  Interrupt:     7
  DMA:           keiner
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen)
  Zugriff:       nicht möglich: kein Gerät /dev/parport0
  Befund: kein Gerät /dev/parport0: der Treiber ppdev ist nicht geladen
    Abhilfe: modprobe ppdev
    Abhilfe: echo ppdev | tee /etc/modules-load.d/ppdev.conf

System
  Module:   geladen: parport, parport_pc; nicht geladen: ppdev, lp
  Benutzer: root (uid 0), Gruppen: root

Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar
Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim
END

case_name="no parport modules at all"
rmmod parport_pc parport || fail "rmmod parport_pc parport failed"
checked no_modules 1 <<'END'
System
  Module:   nicht geladen: parport, parport_pc, ppdev, lp
  Benutzer: root (uid 0), Gruppen: root
  Befund: ein Parallelport der Hauptplatine (00:03) hat keinen Treiber
    Abhilfe: modprobe parport_pc
    Abhilfe: modprobe ppdev

Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar
Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim
END
modprobe parport_pc || fail "parport_pc does not load again"
modprobe ppdev || fail "ppdev does not load again"

case_name="the user nobody without the group lp"
chgrp lp "$device"
chmod 0660 "$device"
checked nobody 1 nobody <<'END'
Parallelport parport0
  Gerät:         /dev/parport0 (crw-rw----, Besitzer root, Gruppe lp)
  Adresse:       0x378 (888), keine erweiterten Register bekannt
  Interrupt:     7
  DMA:           keiner
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP
  Zugriff:       verweigert
  Befund: nobody ist nicht in der Gruppe lp; nach dem Aufnehmen ab- und wieder anmelden
    Abhilfe: sudo usermod -aG lp nobody

System
  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp
  Benutzer: nobody (uid 65534), Gruppen: nogroup

Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar
Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim
END
case_name="the user nobody in the group lp"
timeout 60 setpriv --reuid=nobody --regid=nogroup --groups=lp "$program" --check >"$work/member.out" 2>&1 ||
    fail "--check as nobody in the group lp ended with status $?: $(cat "$work/member.out")"
grep -qxF 'Ergebnis: benutzbar: /dev/parport0' "$work/member.out" || fail "$(cat "$work/member.out")"
echo "vm_check: ok: $case_name"
chgrp root "$device"
chmod 0600 "$device"

case_name="the device held by another instance"
XDG_RUNTIME_DIR=$work "$program" --port="$device" -platform offscreen >"$work/holder.out" 2>&1 &
holder=$!
deadline=$((SECONDS + 60))
until grep -qxF "velkan: Port: $device" "$work/holder.out"; do
    kill -0 "$holder" 2>/dev/null || fail "the holding instance ended: $(cat "$work/holder.out")"
    ((SECONDS < deadline)) || fail "the holding instance did not take the port"
    sleep 0.1
done
checked held 1 <<'END'
Parallelport parport0
  Gerät:         /dev/parport0 (crw-------, Besitzer root, Gruppe root)
  Adresse:       0x378 (888), keine erweiterten Register bekannt
  Interrupt:     7
  DMA:           keiner
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP
  Zugriff:       belegt
  Befund: das Programm velkan (PID HOLDER) hat /dev/parport0 offen
    Abhilfe: kill HOLDER

System
  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp
  Benutzer: root (uid 0), Gruppen: root

Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar
Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim
END
kill -TERM "$holder"
wait "$holder" || true
holder=''

case_name="parport_pc with irq=7"
drivers io=0x378 irq=7
checked irq7 0 <<'END'
Parallelport parport0
  Gerät:         /dev/parport0 (crw-------, Besitzer root, Gruppe root)
  Adresse:       0x378 (888), erweiterte Register 0x778
  Interrupt:     7
  DMA:           Kanal 7
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP
  Zugriff:       benutzbar (geöffnet, belegt und wieder freigegeben)

System
  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp
  Benutzer: root (uid 0), Gruppen: root

Ergebnis: benutzbar: /dev/parport0
END

case_name="parport_pc without an interrupt"
drivers io=0x378 irq=none
checked no_irq 0 <<'END'
Parallelport parport0
  Gerät:         /dev/parport0 (crw-------, Besitzer root, Gruppe root)
  Adresse:       0x378 (888), erweiterte Register 0x778
  Interrupt:     keiner
  DMA:           keiner
  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP
  Zugriff:       benutzbar (geöffnet, belegt und wieder freigegeben)
  Befund: kein Interrupt: das Einlesen kann nicht auf eine Flanke an ACK (Pin 10) warten; parport_pc bekommt einen mit irq=auto oder einer Nummer wie irq=7
    Abhilfe: echo 'options parport_pc irq=auto' | tee /etc/modprobe.d/parport_pc.conf
    Abhilfe: modprobe -r ppdev parport_pc && modprobe parport_pc && modprobe ppdev

System
  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp
  Benutzer: root (uid 0), Gruppen: root

Ergebnis: benutzbar: /dev/parport0
END

case_name=''
echo "vm_check: PASS"
