; The setup of the Kestrivon4100 service tool: puts the folder made by deploy.sh into Program
; Files, adds Start-menu entries for the tool and for its service mode and registers the
; uninstaller with Windows (Apps & Features). /S installs without asking. Over an installed
; version it first runs that version's uninstaller, so that no file of it stays behind and one
; entry remains under "Apps & Features". The uninstaller removes exactly the files the setup put
; there; the user's archive in %APPDATA%\kv4100 and the settings stay.
;
;   makensis -DVERSION=1.0.20612 -DSOURCE=FOLDER -DFILES=LIST.nsh -DICON=kv4100.ico
;            -DOUTFILE=SETUP.exe [-DSIGN=PROGRAM] [-DSTORE] kv4100.nsi
;
; LIST.nsh holds a Delete line for every file of FOLDER and an RMDir line for every folder in it,
; the deepest first (make-setup.sh writes it). PROGRAM signs the file named after it in place;
; with it the uninstaller is signed before it goes into the setup. STORE leaves the files
; uncompressed.

Unicode true
; The 64-bit stub: the tool is a 64-bit program and 64-bit Windows runs the setup natively.
Target amd64-unicode
!ifdef STORE
    SetCompress off  ; a setup only to be tried, made in a second instead of half a minute
!else
    SetCompressor /SOLID lzma
!endif

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Kestrivon4100 Service"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\kv4100"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrivon4100"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "Wendolux"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 Kestrivon4100 service tool developers"

!ifdef SIGN
    !uninstfinalize '"${SIGN}" "%1"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the default where Windows speaks neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

LangString ServiceMode ${LANG_ENGLISH} "${PRODUCT} (Service Mode)"
LangString ServiceMode ${LANG_GERMAN} "${PRODUCT} (Servicemodus)"

; Program Files and the Start menu of every user of the computer, in the 64-bit registry.
Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; The installed version's uninstaller, run where it is (_?=) so that ExecWait waits for it; it
; cannot delete itself there.
Function RemoveInstalledVersion
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCmp $0 "" done
    IfFileExists "$0\uninstall.exe" 0 done
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
done:
FunctionEnd

Section
    Call RemoveInstalledVersion
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}\*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The working folder of both entries, where the file dialogs open: the documents of all
    ; users (C:\Users\Public\Documents), as the shell context is all users.
    SetOutPath "$DOCUMENTS"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kv4100.exe"
    CreateShortcut "$SMPROGRAMS\$(ServiceMode).lnk" "$INSTDIR\kv4100.exe" "service"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Wendolux"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kv4100.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; Both languages' names: the entry was made in the language the setup ran in.
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT} (Service Mode).lnk"
    Delete "$SMPROGRAMS\${PRODUCT} (Servicemodus).lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
