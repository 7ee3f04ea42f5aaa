#!/usr/bin/env bash
# Signs Windows programs and packages in place (Authenticode, SHA-256) with osslsigncode, by the
# certificate the environment names:
#
#   KV4100_SIGN_PKCS12         a .p12 file with the certificate and its private key, or
#   KV4100_SIGN_PKCS11_MODULE  the PKCS#11 module of a hardware token, with
#   KV4100_SIGN_KEY_URI        the key on it (pkcs11:token=…;object=…;type=private); the
#                              certificate is the token's of the same object, or the file
#                              KV4100_SIGN_CERTS names (PEM, with its chain)
#   KV4100_SIGN_PASSWORD_FILE  the .p12 file's password or the token's PIN, on its first line
#   KV4100_SIGN_TIMESTAMP_URL  a time-stamp server (RFC 3161); without it no time stamp
#
#   sign.sh FILE...
#
# The password goes to osslsigncode as the file's name only: never on a command line, where every
# user of the computer could read it, nor in the log.
set -euo pipefail

options=(-h sha256 -n "Kestrivon4100 Service")
if [ -n "${KV4100_SIGN_PKCS12:-}" ]; then
    options+=(-pkcs12 "$KV4100_SIGN_PKCS12")
elif [ -n "${KV4100_SIGN_PKCS11_MODULE:-}" ]; then
    key=${KV4100_SIGN_KEY_URI:?KV4100_SIGN_KEY_URI names the key on the token}
    options+=(-pkcs11module "$KV4100_SIGN_PKCS11_MODULE" -key "$key")
    if [ -n "${KV4100_SIGN_CERTS:-}" ]; then
        options+=(-certs "$KV4100_SIGN_CERTS")
    elif [[ $key == *type=private* ]]; then
        options+=(-pkcs11cert "${key/type=private/type=cert}")
    else
        options+=(-pkcs11cert "$key;type=cert")
    fi
else
    echo "sign.sh: no certificate: KV4100_SIGN_PKCS12 or KV4100_SIGN_PKCS11_MODULE" >&2
    exit 2
fi
if [ -n "${KV4100_SIGN_PASSWORD_FILE:-}" ]; then
    options+=(-readpass "$KV4100_SIGN_PASSWORD_FILE")
fi
if [ -n "${KV4100_SIGN_TIMESTAMP_URL:-}" ]; then
    options+=(-ts "$KV4100_SIGN_TIMESTAMP_URL")
fi

for file in "$@"; do
    extra=()
    # An MSI's signature covers its streams' metadata too, not the contents alone.
    [[ ${file,,} == *.msi ]] && extra=(-add-msi-dse)
    signed=$file.signed
    rm -f "$signed"
    if ! output=$(osslsigncode sign "${options[@]}" "${extra[@]}" -in "$file" -out "$signed" 2>&1)
    then
        rm -f "$signed"
        echo "sign.sh: $file was not signed:" >&2
        echo "$output" >&2
        exit 1
    fi
    mv "$signed" "$file"
done
