#!/usr/bin/env python3
"""Fails when the folders of a source tree include each other round a loop.

Usage: check_includes.py SOURCE_ROOT [--forbid FROM=TO]... [--rules FILE]

Includes are written relative to SOURCE_ROOT ("viewer/render/page_render.h"). At every
folder of the tree its children are the units: each sub-folder with everything under
it, and each file (header and source of one stem together) that lies beside
sub-folders, such as viewer/viewer_state.h or viewer/program_driver.cpp. An include
from one unit to another of the same folder is an edge; the check reports every loop
of edges, at every level. A folder without sub-folders is one unit: its files may
include each other freely.

--forbid FROM=TO (both paths relative to SOURCE_ROOT) also fails every include from a
file under FROM of a file under TO, for layers that must stay apart though no loop
joins them. --rules FILE reads such rules from a file, "FROM TO" a line ("#" starts
a comment).
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_files(root):
    """Every source file under root, as a path relative to it with "/" separators."""
    found = []
    for directory, subdirectories, files in os.walk(root):
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.relpath(os.path.join(directory, name), root)
                found.append(path.replace(os.sep, "/"))
    return found


def includes_of(root, files):
    """(includer, included) for every include of a file of the tree."""
    known = set(files)
    edges = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for included in INCLUDE.findall(source.read()):
                if included in known:
                    edges.append((path, included))
    return edges


def folders_with_subfolders(files):
    """The folders ("" for the root) that hold at least one sub-folder of sources."""
    folders = set()
    for path in files:
        parts = path.split("/")[:-1]
        for depth in range(len(parts)):
            folders.add("/".join(parts[:depth]))
    return folders


def unit_within(folder, path, parents):
    """The child of folder that path belongs to, or None when path is outside folder."""
    prefix = folder + "/" if folder else ""
    if not path.startswith(prefix):
        return None
    rest = path[len(prefix):].split("/")
    if len(rest) > 1:
        return prefix + rest[0] + "/"
    if folder in parents:
        return prefix + os.path.splitext(rest[0])[0]
    return None


def find_loop(graph):
    """One loop of the graph as a list of nodes (first node repeated last), or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        trail.append(node)
        for successor in sorted(graph.get(node, ())):
            if state.get(successor) == "open":
                return trail[trail.index(successor):] + [successor]
            if successor not in state:
                loop = visit(successor, trail)
                if loop:
                    return loop
        trail.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            loop = visit(node, [])
            if loop:
                return loop
    return None


def loops_by_folder(files, edges):
    """For each folder with a loop among its units: the loop and the includes on it."""
    parents = folders_with_subfolders(files)
    problems = []
    for folder in sorted(parents):
        graph = {}
        witnesses = {}
        for includer, included in edges:
            source = unit_within(folder, includer, parents)
            target = unit_within(folder, included, parents)
            if source and target and source != target:
                graph.setdefault(source, set()).add(target)
                witnesses.setdefault((source, target), (includer, included))
        # Breaks each loop found by one of its edges until none is left, so that every
        # independent loop of the folder is reported in one run.
        while True:
            loop = find_loop(graph)
            if not loop:
                break
            steps = list(zip(loop, loop[1:]))
            problems.append((folder, loop, [witnesses[step] for step in steps]))
            graph[steps[-1][0]].discard(steps[-1][1])
    return problems


def forbidden_includes(edges, rules):
    """Every include that a --forbid rule names."""
    def under(path, folder):
        return path == folder or path.startswith(folder.rstrip("/") + "/")

    return [(includer, included, rule) for includer, included in edges
            for rule in rules if under(includer, rule[0]) and under(included, rule[1])]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root")
    parser.add_argument("--forbid", action="append", default=[], metavar="FROM=TO")
    parser.add_argument("--rules", metavar="FILE")
    arguments = parser.parse_args()
    rules = []
    if arguments.rules:
        with open(arguments.rules, encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                words = line.split("#")[0].split()
                if not words:
                    continue
                if len(words) != 2:
                    parser.error("%s:%d wants FROM TO" % (arguments.rules, number))
                rules.append((words[0], words[1]))
    for rule in arguments.forbid:
        source, separator, target = rule.partition("=")
        if not separator or not source or not target:
            parser.error("--forbid wants FROM=TO, not " + rule)
        rules.append((source, target))

    files = source_files(arguments.root)
    if not files:
        print("check_includes: no sources under " + arguments.root)
        return 2
    edges = includes_of(arguments.root, files)
    failed = False
    for folder, loop, witnesses in loops_by_folder(files, edges):
        failed = True
        print("include loop in %s: %s" % (folder or "the root", " -> ".join(loop)))
        for includer, included in witnesses:
            print("  %s includes %s" % (includer, included))
    for includer, included, (source, target) in forbidden_includes(edges, rules):
        failed = True
        print("%s must not include %s: %s includes %s" % (source, target, includer, included))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
