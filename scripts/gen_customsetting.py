#!/usr/bin/env python3
"""Writes the shipped user settings file, resources/home/user/customsetting.plist,
with Python's plistlib: the broker code "QSJC" and the edition's values.

    python3 scripts/gen_customsetting.py

The output is committed; run this again only to change the values.
"""
import os
import plistlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "home", "user", "customsetting.plist")

SETTINGS = {
    "QSJC": "QIM",
    "Title": "Qim",
    "ProductName": "Qim",
    "Style": 0,
    "qimbkstr": "0,1,2,3,4,5",
    "ZXGZSLIST": "1,999999,0,0,399001,0,0,399006,0",
    "UpdateUrl": "",
    "HQReflushTime": 5,
    "GGReflushTime": 5,
    "JYLockTime": 10,
    "showAB": 2,
    "showHK": 1,
    "showQH": 1,
    "showUS": 1,
    "showNUM": 1,
    "HAVEHQBK": True,
    "bbrkflhb": True,
    "bggzxgflag": True,
    "bmmpvolswitch": True,
    "bpkvolflag": True,
    "b3zstfxtflag": True,
    "bJhjj_showflag": True,
    "bJhjj_gnflag_heri": True,
    "bJhjj_gnflag_vert": False,
    "bshowlrflag": True,
    "bshowqkdata": True,
    "bmobilechip_gnflag": True,
    "bsavejyzh": True,
    "bsaveknumflag": True,
    "IPV6TIPFLAG": True,
    "bminute_fen": True,
    "bfxt_cqcx": True,
    "blayzs_gnflag": False,
    "SSLSHAKE": False,
    "SupportTcapi": False,
    "SYSSCHEME": 0,
    "nftnum_zst": 2,
    "nftnum_fxt": 2,
    "nklinetype": 1,
    "nmaxknum": -1,
    "nmaxqknum": 5,
    "nmaxchipnum": 200,
    "nchip_cbmethod": 1,
    "nchip_maxfenb": 85,
    "fchip_sjxs": 1.0,
    "njhjjrate": 4,
    "pinchrate": 6,
    "nlock_fxtnum": 420,
    "CCFOFFSET": 21,
    "nzstlrflag": 1,
    "nzstlrflag2": 1,
    "ggfxzst_init": "LAB_ZST",
}


def without_doctype(data):
    """plistlib's output without its document type line, which no reader
    of ours needs."""
    return b"".join(line for line in data.splitlines(keepends=True)
                    if not line.startswith(b"<!DOCTYPE"))


with open(OUT, "wb") as f:
    f.write(without_doctype(plistlib.dumps(SETTINGS, sort_keys=False)))
