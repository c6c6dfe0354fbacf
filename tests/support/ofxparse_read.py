"""Reads a QFX file with python3-ofxparse (an OFX reader independent of ours) and prints what it
found as JSON: the institution, and each transaction's payee, memo and id, in file order.
Usage: ofxparse_read.py FILE"""
import json
import sys

import ofxparse


def main():
    with open(sys.argv[1], "rb") as f:
        ofx = ofxparse.OfxParser.parse(f)
    account = ofx.account
    institution = account.institution
    print(json.dumps({
        "organization": institution.organization if institution else None,
        "fid": institution.fid if institution else None,
        "transactions": [{"payee": t.payee, "memo": t.memo, "id": t.id}
                         for t in account.statement.transactions],
    }, ensure_ascii=False))


if __name__ == "__main__":
    main()
