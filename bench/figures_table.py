"""The benchmark scripts' figures as the Markdown table docs/PERFORMANCE.md takes."""


def print_table(columns, rows):
    """Prints a header of `columns`, then each row (a tuple of texts, one per column)."""
    print("| " + " | ".join(columns) + " |")
    print("|" + "---|" * len(columns))
    for row in rows:
        print("| " + " | ".join(row) + " |")
