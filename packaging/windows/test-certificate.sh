#!/usr/bin/env bash
# A code-signing certificate for trying the signing, nothing a Windows PC trusts: a certificate
# authority of its own and a certificate for code signing issued by it, valid for two days, both
# made anew in FOLDER, with a random password. Writes:
#
#   FOLDER/ca.pem        the authority's certificate, to check the signatures against
#   FOLDER/signer.p12    the signing certificate with its key and the authority's certificate
#   FOLDER/password      the password of signer.p12 and the PIN of the token
#   FOLDER/softhsm2.conf a SoftHSM token (FOLDER/tokens) labelled kv4100-test that holds the same
#                        key and certificate as the object "signer", like a hardware token;
#                        FOLDER/softhsm2.module names its PKCS#11 module
#
#   test-certificate.sh FOLDER
#
# The password and the PIN reach openssl, SoftHSM and p11tool through files, a terminal and the
# environment, never through a command line.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
umask 077

openssl rand -hex 24 >password
openssl req -x509 -newkey rsa:2048 -noenc -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Kestrivon4100 Test CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -new -newkey rsa:2048 -noenc -keyout signer.key -out signer.csr \
    -subj "/O=Wendolux/CN=Wendolux (test signature)" 2>/dev/null
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature \
    extendedKeyUsage=codeSigning >signer.ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -set_serial "0x$(openssl rand -hex 8)" \
    -days 2 -extfile signer.ext -out signer.pem 2>/dev/null
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -name signer \
    -passout file:password -out signer.p12

# softhsm2-util asks for the PINs on its terminal (twice each, the security officer's first);
# script gives it one and types them.
mkdir -p tokens
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' \
    "$(pwd -P)" >softhsm2.conf
export SOFTHSM2_CONF=$PWD/softhsm2.conf
pin=$(cat password)
printf '%s\n' "$pin" "$pin" "$pin" "$pin" |
    script -qec 'softhsm2-util --init-token --free --label kv4100-test' /dev/null >/dev/null
module=$(find /usr/lib -name libsofthsm2.so -print -quit)
GNUTLS_PIN=$pin p11tool --provider "$module" --login --write --load-privkey signer.key \
    --label signer --id 01 "pkcs11:token=kv4100-test" >/dev/null
GNUTLS_PIN=$pin p11tool --provider "$module" --login --write --load-certificate signer.pem \
    --label signer --id 01 "pkcs11:token=kv4100-test" >/dev/null
echo "$module" >softhsm2.module
rm -f ca.key signer.key signer.csr signer.ext
