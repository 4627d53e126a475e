#!/usr/bin/env bash
# scripts/check-package.sh BUILD_DIR SOURCE_DIR PROGRAM...
# Builds the Debian package from BUILD_DIR with CPack and checks it as a user
# would meet it: the data files validate, the package lists every file the
# programs need, and the programs work when run from the unpacked tree.
set -euo pipefail
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd); shift 2
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# The desktop data as shipped.
desktop-file-validate "$src/resources/desktop/org.lmf.TemplateEditor.desktop"
appstreamcli validate --no-net --explain "$build/desktop/org.lmf.TemplateEditor.metainfo.xml"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no .deb"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

dpkg-deb -f "$deb" Package Version Section Maintainer Depends > "$work/fields"
cat "$work/fields"
grep -q '^Depends: .*libqt6webengine' "$work/fields" || fail "dependencies were not computed from the shared libraries"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' > "$work/list"
need=(/usr/lib/lmf/images/grid.gif /usr/lib/lmf/images/ico_move.gif /usr/lib/lmf/default/default.tpr
      /usr/lib/lmf/help/ /usr/lib/lmf/Images
      /usr/share/applications/org.lmf.TemplateEditor.desktop
      /usr/share/mime/packages/lmf-template-project.xml
      /usr/share/metainfo/org.lmf.TemplateEditor.metainfo.xml
      /usr/share/icons/hicolor/scalable/apps/org.lmf.TemplateEditor.svg
      /usr/share/icons/hicolor/48x48/apps/org.lmf.TemplateEditor.png
      /usr/share/icons/hicolor/256x256/mimetypes/application-x-lmf-template-project.png)
for p in "${programs[@]}"; do
    case $p in
        lib*.so) need+=("/usr/lib/lmf/$p") ;;
        *) need+=("/usr/lib/lmf/$p" "/usr/bin/$p" "/usr/share/man/man1/$p.1.gz") ;;
    esac
done
for f in "${need[@]}"; do
    grep -qxF "$f" "$work/list" || fail "the package lacks $f"
done

dpkg-deb -x "$deb" "$work/root"
root=$work/root
export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
for p in "${programs[@]}"; do
    [[ $p == lib*.so ]] && continue
    for option in --help --version; do
        out=$("$root/usr/bin/$p" "$option" 2>&1) || fail "$p $option failed: $out"
        grep -q "$p" <<<"$out" || fail "$p $option does not name the program: $out"
    done
done

for p in "${programs[@]}"; do
    case $p in
        lmf_template_editor)
            mkdir -p "$work/saved"
            "$root/usr/bin/lmf_template_editor" --save-as "$root/usr/lib/lmf/default/default.tpr" "$work/saved/copy.tpr" \
                >"$work/save.log" 2>&1 || { cat "$work/save.log" >&2; fail "batch --save-as from the package failed"; }
            head -1 "$work/saved/copy.tpr" | grep -q 'Lumaform Template Editor' || fail "the saved project is not a project" ;;
        corvalin_pack)
            [[ " ${programs[*]} " == *" corvalin_host "* ]] || continue
            "$root/usr/bin/corvalin_pack" pack "$src/resources/demo_app" --start index.htm --mode 0 \
                --host "$root/usr/lib/lmf/corvalin_host" -o "$work/demo" --quiet || fail "packing the demo failed"
            "$root/usr/bin/corvalin_pack" verify "$work/demo" >/dev/null || fail "the packed demo does not verify" ;;
    esac
done
echo "check-package: ok"
