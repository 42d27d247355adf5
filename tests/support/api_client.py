#!/usr/bin/python3
"""A client of the engine's program interface, as another program of the same user runs it.

api_client.py SOCKET CODE PARAMETER HEXTEXT OUT [FILELINEHEX]

Sends one frame (code, parameter, text length as unsigned 32-bit little-endian words, then the text
given in hexadecimal) and writes the answer's bytes to OUT. Parameters below 3 with code 15 use the
exchange files beside the socket: FILELINEHEX (when given) is written to "PACKETTX.DAT" first, and the
answer is read from "PACKETRX.DAT" after the notification byte. Exit status 0 with an answer, 3 when
the connection ended without one, 2 on a connection error.
"""
import os
import socket
import struct
import sys


def leer(s, n):
    datos = b""
    while len(datos) < n:
        trozo = s.recv(n - len(datos))
        if not trozo:
            return None
        datos += trozo
    return datos


def main():
    ruta, codigo, parametro, texto_hex, salida = sys.argv[1:6]
    codigo, parametro = int(codigo), int(parametro)
    texto = bytes.fromhex(texto_hex)
    carpeta = os.path.dirname(ruta)
    modo_fichero = codigo == 15 and parametro < 3
    if modo_fichero:
        rx = os.path.join(carpeta, "PACKETRX.DAT")
        if os.path.exists(rx):
            os.unlink(rx)
        if len(sys.argv) > 6:
            with open(os.path.join(carpeta, "PACKETTX.DAT"), "wb") as f:
                f.write(bytes.fromhex(sys.argv[6]))
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(10)
    try:
        s.connect(ruta)
        s.sendall(struct.pack("<III", codigo, parametro, len(texto)) + texto)
    except OSError as e:
        print(e, file=sys.stderr)
        return 2
    try:
        if modo_fichero:
            if leer(s, 1) is None:
                return 3
            with open(os.path.join(carpeta, "PACKETRX.DAT"), "rb") as f:
                respuesta = f.read()
        else:
            cabecera = leer(s, 4)
            if cabecera is None:
                return 3
            (n,) = struct.unpack("<I", cabecera)
            respuesta = leer(s, n)
            if respuesta is None:
                return 3
    except OSError:
        return 3
    with open(salida, "wb") as f:
        f.write(respuesta)
    return 0


if __name__ == "__main__":
    sys.exit(main())
