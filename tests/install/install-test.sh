#!/usr/bin/env bash
# install-test.sh SOURCE_DIR INSTALLED_HOTEL: builds the Debian package and
# lives through it as a hotel would: install, first start, a room and a stay,
# reinstall, remove, install again, purge. The machine is left as it was
# found: what this test created (the package, a clerk's account, the group and
# the hotel folder) it removes again.
set -euo pipefail
source_dir=$1
installed_hotel=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP install_package: installing the package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' tarvane 2>/dev/null | grep -q 'installed'; then
  echo "SKIP install_package: a tarvane package is already installed on this machine; it is left alone"
  exit 77
fi

work=$(mktemp -d)
chmod 0755 "$work"
clerk=tvcheck$$
had_group=0
getent group tarvane >/dev/null && had_group=1
had_folder=0
[ -e /var/lib/tarvane ] && had_folder=1
program=""

fail() {
  echo "FAIL install_package: $*" >&2
  exit 1
}

clean_up() {
  set +e
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  dpkg --purge tarvane >/dev/null 2>&1
  getent passwd "$clerk" >/dev/null && userdel "$clerk"
  [ "$had_group" = 0 ] && getent group tarvane >/dev/null && groupdel tarvane
  [ "$had_folder" = 0 ] && rm -rf /var/lib/tarvane
  rm -rf "$work"
}
trap clean_up EXIT

install_package() {
  if ! dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get -f install -y -q >>"$work/dpkg.log" 2>&1 \
      || { cat "$work/dpkg.log"; fail "dpkg -i $deb"; }
  fi
}

# Runs a command as the clerk, with the clerk's own configuration folder.
as_clerk() {
  setpriv --reuid="$clerk" --regid="$clerk" --init-groups -- \
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen "$@"
}

# Starts the installed program as the clerk; it must still run after a few
# seconds. Its log says whether the first-run window came up.
start_program() {
  local log=$1
  setpriv --reuid="$clerk" --regid="$clerk" --init-groups -- \
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="tarvane.logon.info=true" /usr/bin/tarvane >"$log" 2>&1 &
  program=$!
  sleep 6
  kill -0 "$program" 2>/dev/null || { cat "$log"; fail "/usr/bin/tarvane ended at its start"; }
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
}

hotel() {
  as_clerk "$work/installed_hotel" "$@"
}

expect_hotel() {
  local folder=$1 expected=$2
  local listing
  listing=$(hotel "$folder" show) || { echo "$listing"; fail "the hotel in $folder cannot be read at the program's schema"; }
  [ "$listing" = "$expected" ] || { printf 'found:\n%s\nexpected:\n%s\n' "$listing" "$expected"; fail "the hotel in $folder"; }
}

# TARVANE_PACKAGE names a package already built by scripts/package.
if [ -n "${TARVANE_PACKAGE:-}" ]; then
  deb=$TARVANE_PACKAGE
else
  echo "install_package: building the package"
  "$source_dir/scripts/package" "$work/out"
  deb=$(ls "$work"/out/tarvane_*.deb)
fi
cp "$installed_hotel" "$work/installed_hotel"

install_package
for file in /usr/lib/tarvane/tarvane /usr/lib/tarvane/lockctl /usr/bin/tarvane-newdb \
  /usr/lib/tarvane/Dll/libPrint.so /usr/lib/tarvane/Dll/2052/libLockMsg.so /usr/lib/tarvane/Dll/1033/libLockMsg.so \
  /usr/lib/tarvane/pic/build/Normal.bmp /usr/lib/tarvane/Manual.htm /usr/lib/tarvane/Information.ini \
  /usr/share/applications/example.tarvane.Tarvane.desktop /usr/share/metainfo/example.tarvane.Tarvane.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/tarvane.svg /usr/share/icons/hicolor/48x48/apps/tarvane.png \
  /usr/share/man/man1/tarvane.1.gz /usr/share/doc/tarvane/copyright; do
  [ -f "$file" ] || fail "$file is not installed"
done
[ "$(readlink -f /usr/bin/tarvane)" = /usr/lib/tarvane/tarvane ] || fail "/usr/bin/tarvane does not lead to the program folder"
[ "$(readlink -f /usr/bin/lockctl)" = /usr/lib/tarvane/lockctl ] || fail "/usr/bin/lockctl does not lead to the program folder"
[ "$(readlink -f /usr/lib/tarvane/db)" = /var/lib/tarvane/db ] || fail "the program folder's db is not the hotel folder"
[ "$(readlink -f /usr/lib/tarvane/libHotelLock.so)" = /usr/lib/tarvane/encoders/libHotelLockSimulator.so ] \
  || fail "the encoder library is not the simulator"
update-alternatives --query tarvane-encoder | grep -qx 'Priority: 10' || fail "the simulator is not the tarvane-encoder alternative"
[ "$(stat -c %a:%G /var/lib/tarvane/db)" = 2775:tarvane ] || fail "the hotel folder is $(stat -c %a:%G /var/lib/tarvane/db)"
for file in lock.db Language.db; do
  [ "$(stat -c %a:%G "/var/lib/tarvane/db/$file")" = 664:tarvane ] || fail "$file is $(stat -c %a:%G "/var/lib/tarvane/db/$file")"
done

useradd --no-create-home --home-dir "$work/home" --groups tarvane --shell /usr/sbin/nologin "$clerk"
install -d -o "$clerk" -g "$clerk" "$work/home"

# A new hotel: no operator, so the login window asks for the administrator.
start_program "$work/first.log"
grep -q 'first run' "$work/first.log" || { cat "$work/first.log"; fail "the first-run window did not come up"; }
schema=$(hotel /usr/lib/tarvane show | sed -n 's/^schema //p') || fail "the new hotel is not at the program's schema"
expect_hotel /usr/lib/tarvane "schema $schema"

# A room and a stay, the card written on the simulator through lockctl's encoder.
as_clerk lockctl reset >/dev/null
as_clerk lockctl blank >/dev/null
hotel /usr/lib/tarvane add || fail "the room and the stay could not be stored"
kept=$(printf 'schema %s\nroom 1315\nstay 1315 Install Check' "$schema")
expect_hotel /usr/lib/tarvane "$kept"

echo "install_package: reinstalling"
install_package
expect_hotel /usr/lib/tarvane "$kept"

echo "install_package: removing"
dpkg -r tarvane >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r"; }
grep -q /var/lib/tarvane/db "$work/remove.log" || fail "removing does not say where the records are kept"
[ ! -e /usr/lib/tarvane ] || fail "/usr/lib/tarvane is left after dpkg -r"
! update-alternatives --query tarvane-encoder >/dev/null 2>&1 || fail "the encoder alternative is left after dpkg -r"
mkdir "$work/kept"
ln -s /var/lib/tarvane/db "$work/kept/db"
expect_hotel "$work/kept" "$kept"

echo "install_package: installing again"
install_package
expect_hotel /usr/lib/tarvane "$kept"
start_program "$work/again.log"
! grep -q 'first run' "$work/again.log" || fail "the program did not find the hotel's administrator again"

dpkg --purge tarvane >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
expect_hotel "$work/kept" "$kept"
echo "install_package: passed"
