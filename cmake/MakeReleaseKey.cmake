# Writes the updater's built-in public key source: cmake -DPUB=<hex file> -DIN=<template> -DOUT=<cpp>
file(READ ${PUB} KV_KEY_HEX)
string(STRIP "${KV_KEY_HEX}" KV_KEY_HEX)
configure_file(${IN} ${OUT} @ONLY)
