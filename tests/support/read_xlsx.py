#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
"""Reads a workbook with openpyxl and prints what a spreadsheet shows of it as
JSON: the sheet names, the frozen cell, and each row with every cell as its
type and value (times as HH:MM:SS.mmm)."""
import datetime
import json
import sys

import openpyxl


def cell(value):
    if isinstance(value, datetime.time):
        return ["time", value.strftime("%H:%M:%S.") + "%03d" % (value.microsecond // 1000)]
    if isinstance(value, datetime.datetime):
        return ["time", value.strftime("%H:%M:%S.") + "%03d" % (value.microsecond // 1000)]
    if isinstance(value, (int, float)):
        return ["number", value]
    return ["text", value]


workbook = openpyxl.load_workbook(sys.argv[1], read_only=False)
sheet = workbook.worksheets[0]
print(json.dumps({
    "sheets": workbook.sheetnames,
    "freeze": sheet.freeze_panes,
    "rows": [[cell(c) for c in row] for row in sheet.iter_rows(values_only=True)],
}))
