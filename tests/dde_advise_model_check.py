#!/usr/bin/env python3
"""Model check of DDECONV advise loops: random schedules of ADVISE, STOPADVISE,
REQUEST and POKE on one or two conversations with a partner of another
program's making (zeq_dde_partner in its "numbers" mode), 1-3 items each in
two spellings, loops in TEXT, CSV and XlTable, and updates left queued
between the statements. A model, built from the rules below alone, says
which loop each update was sent for, what each message and target shows,
and which lines the log holds; the run must match it line for line.

Lockstep: a POKE returns only once the partner's updates are posted to the
shell (the partner waits for that before it answers), and a running macro
takes one posted message after each statement, so the generated macro (one
statement a line, no branches) replays every schedule the same way.

Usage: dde_advise_model_check.py ZEQ PARTNER [--seed N] [--schedules N]
       dde_advise_model_check.py ZEQ PARTNER --replay SCHEDULE
ZEQ_DDE_MODEL_SCHEDULES sets the number of schedules (default 400); a
failing schedule prints the line that replays it alone.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# The rules the model follows, each with the sentence that states it (the
# README's where it has one). The model below cites them by key.
RULES = {
    "one-message-per-loop": "each update brings one ADVISEDATA message per loop naming its own entry",
    "shared-partner-loop": "an item's loops on one item name and format share one loop of the partner, "
                           "started by the first and ended with the last",
    "names-ignore-case": "DDE names ignore case, so `grid` and `GRID` are one item: its loops in either "
                         "spelling share the partner's loop and each gets each update (those spelled as the "
                         "update first), its message naming the item as that loop spells it",
    "own-target": "Every advise loop on an item, in its own format or in one it shares with another loop, "
                  "fills its own target",
    "stop-exact": "STOPADVISE stops the first loop spelled exactly as it says; where none is, it stops none "
                  "(RC 0) and the log names the item's loops spelled otherwise, which stand.",
    "stop-all": "with an empty name, stops every advise loop of the list, first to last",
    "queued-dropped": "Each update belongs to the loop it was sent for: one still queued for a loop that a "
                      "STOPADVISE stopped is dropped when the shell takes it, never stored in another loop, "
                      "its message showing the index -1",
    "dropped-counted": "once the last of them is taken, the log says how many in one line per STOPADVISE",
    "number-when-read": "The number a message shows is its loop's entry when the macro reads it with MSG LOOP "
                        "(-1 once the loop has stopped), so `d[!ADVISE,n]` names that loop.",
    "request": "The store happens whether or not the request succeeded",
    "one-per-statement": "So a running macro sees new messages between every two statements: their texts are "
                         "queued, and the macro reads them when it asks",
}

FORMATS = {"TEXT": "TEXT", "CSV": "CSV", "XLTABLE": "XlTable"}  # keyword: the format's own name
ITEMS = ["a", "wide", "grid"]


class Loop:
    def __init__(self, ident, conv, name, fmt, target):
        self.ident, self.conv, self.name, self.fmt, self.target = ident, conv, name, fmt, target


class Stop:
    def __init__(self, command, every):
        self.command, self.every, self.queued, self.dropped = command, every, 0, 0


class Model:
    """What the program must do, step by step; it calls no program code."""

    def __init__(self):
        self.loops = {"d": [], "e": []}
        self.partner_loops = []  # (conversation, item, format), in start order
        self.values = {}  # partner item: its number
        self.posted = []  # updates posted and not yet taken: (conversation, loop, item, value)
        self.texts = []  # message texts the shell took, for MSG LOOP
        self.targets = {}
        self.stopped = {}  # loop identity: (updates queued for it, its Stop)
        self.queued = {}  # loop identity: updates posted for it and not taken
        self.log = []
        self.last_id = 0

    def spelled_alike(self, conv, item, fmt):
        return [lp for lp in self.loops[conv] if lp.fmt == fmt and lp.name.lower() == item.lower()]

    def advise(self, conv, name, fmt, target):
        # shared-partner-loop: the first loop on the item and format starts the partner's.
        if not self.spelled_alike(conv, name, fmt):
            self.partner_loops.append((conv, name.lower(), fmt))
        self.last_id += 1
        self.loops[conv].append(Loop(self.last_id, conv, name, fmt, target))
        self.queued[self.last_id] = 0

    def stop(self, conv, name):
        if name == "":  # stop-all
            stop = Stop("DDECONV %s STOPADVISE" % conv, True)
            while self.loops[conv]:
                self.stop_entry(conv, 0, stop)
            return
        stop = Stop("DDECONV %s STOPADVISE %s" % (conv, name), False)
        for n, lp in enumerate(self.loops[conv]):
            if lp.name == name:  # stop-exact
                return self.stop_entry(conv, n, stop)
        others = ["%s in %s (%d)" % (lp.name, FORMATS[lp.fmt], n) for n, lp in enumerate(self.loops[conv])
                  if lp.name.lower() == name.lower()]
        if others:
            self.log.append("%s: no advise loop is spelled so, none stopped; these stand: %s" %
                            (stop.command, ", ".join(others)))

    def stop_entry(self, conv, n, stop):
        lp = self.loops[conv].pop(n)
        waiting = self.queued.pop(lp.ident)
        if waiting:  # queued-dropped
            stop.queued += waiting
            self.stopped[lp.ident] = [waiting, stop]
        if not self.spelled_alike(conv, lp.name, lp.fmt):  # shared-partner-loop: the last ends it
            self.partner_loops.remove((conv, lp.name.lower(), lp.fmt))

    def poke(self, name, value):
        item = name.lower()
        self.values[item] = value
        # one-message-per-loop, names-ignore-case: the partner names the item
        # in lower case; each loop gets each update, those spelled so first.
        for conv, pitem, fmt in self.partner_loops:
            if pitem != item:
                continue
            alike = self.spelled_alike(conv, item, fmt)
            for lp in [lp for lp in alike if lp.name == item] + [lp for lp in alike if lp.name != item]:
                self.posted.append((conv, lp.ident, item, value))
                self.queued[lp.ident] += 1

    def request(self, name, target):
        self.targets[target] = self.values.get(name.lower(), "0")  # request

    def take(self):
        """one-per-statement: the shell takes the oldest posted update."""
        if not self.posted:
            return
        conv, ident, item, value = self.posted.pop(0)
        for n, lp in enumerate(self.loops[conv]):
            if lp.ident == ident:  # own-target
                self.queued[ident] -= 1
                self.targets[lp.target] = value
                self.texts.append((conv, lp.name, ident))
                return
        # queued-dropped, dropped-counted
        entry = self.stopped[ident]
        entry[0] -= 1
        if entry[0] == 0:
            del self.stopped[ident]
        stop = entry[1]
        stop.queued -= 1
        stop.dropped += 1
        if stop.queued == 0:
            self.log.append("%s: %d %s queued for the stopped %s dropped" %
                            (stop.command, stop.dropped, "update" if stop.dropped == 1 else "updates",
                             "loops" if stop.every else "loop"))
        self.texts.append((conv, item, None))

    def read(self):
        """MSG LOOP: the oldest text, its number the loop's entry now
        (number-when-read), and that number."""
        conv, name, ident = self.texts.pop(0)
        n = next((n for n, lp in enumerate(self.loops[conv]) if lp.ident == ident), -1)
        return conv, "DDECONV %s ADVISEDATA %s %d" % (conv, name, n), n

    def entry(self, conv, n):
        if n < 0 or n >= len(self.loops[conv]):
            return ""
        lp = self.loops[conv][n]
        return "%s %s 1 %s" % (lp.name, lp.fmt, lp.target)


class Schedule:
    """A schedule's operations, as one line a developer can replay."""

    def __init__(self, rule, ops):
        self.rule, self.ops = rule, ops

    def text(self):
        return self.rule + "|" + " ".join(":".join(op) for op in self.ops)

    @staticmethod
    def parse(text):
        rule, ops = text.split("|", 1)
        return Schedule(rule, [tuple(op.split(":")) for op in ops.split()])

    @staticmethod
    def random(rng):
        clients = ["d"] if rng.random() < 0.5 else ["d", "e"]
        items = rng.sample(ITEMS, rng.randint(1, 3))
        names = [spelling for item in items for spelling in (item, item.upper())]
        model = Model()  # only to keep the operations meaningful
        ops = []
        for _ in range(rng.randint(6, 22)):
            conv = rng.choice(clients)
            standing = [lp.name for lp in model.loops[conv]]
            kind = rng.choices(["adv", "stop", "poke", "req", "take"], [4, 2, 5, 1, 2])[0]
            if kind == "adv" or (kind in ("stop", "poke") and not any(model.loops.values())):
                op = ("adv", conv, rng.choice(names), rng.choice(list(FORMATS)))
                model.advise(conv, op[2], op[3], "x")
            elif kind == "stop":
                choice = rng.random()
                name = "" if choice < 0.15 or not standing else rng.choice(standing if choice < 0.8 else names)
                op = ("stop", conv, name)
                model.stop(conv, name)
            elif kind == "poke":
                op = ("poke", conv, rng.choice(names), str(rng.randint(1, 3)))
            elif kind == "req":
                op = ("req", conv, rng.choice(names), rng.choice(list(FORMATS)))
            else:
                op = ("take",)
            ops.append(op)
        return Schedule(rng.choice(["loop", "link"]), ops)


class Macro:
    """The macro of one schedule and the log the model expects of it."""

    def __init__(self, model, tag):
        self.model, self.tag, self.lines = model, tag, []

    def statement(self, line, *expected, effect=None):
        """A statement: what it does, what it logs, then the take after it."""
        self.lines.append(line)
        if effect:
            effect()
        self.model.log.extend(expected)
        self.model.take()  # one-per-statement


def build(schedule, tag, start_value):
    """The macro text of a schedule and the log lines the model expects."""
    model = Model()
    macro = Macro(model, tag)
    clients = sorted({op[1] for op in schedule.ops if len(op) > 1} | {"d"})
    item = lambda name: name + tag  # each schedule of a run has items of its own
    for conv in clients:
        macro.statement("NEW DDECONV %s partner T" % conv)
    shown = []  # the targets the values line shows
    for k, op in enumerate(schedule.ops):
        if op[0] in ("adv", "req"):
            fmt = op[3]
            name = ("v" if op[0] == "adv" else "r") + "%sx%d" % (tag, k)
            if fmt == "TEXT":
                macro.statement("%s := -" % name)
                model.targets[name] = "-"
            else:
                macro.statement("NEW TABLE %s 1" % name)
                macro.statement("SET %s DEFINE 0 NUMBER n" % name)
                model.targets[name] = ""
            shown.append((name, "$" + name if fmt == "TEXT" else "%s[0,n]" % name))
    value = start_value
    for k, op in enumerate(schedule.ops):
        if op[0] == "adv":
            target = "v%sx%d" % (tag, k)
            macro.statement("%s ADVISE %s %s %s /H" % (op[1], item(op[2]), op[3], target),
                            effect=lambda: model.advise(op[1], item(op[2]), op[3], target))
            macro.statement("WRITELOG op %d $RC" % k, "op %d 0" % k)
        elif op[0] == "stop":
            name = item(op[2]) if op[2] else ""
            macro.statement("%s STOPADVISE %s" % (op[1], name), effect=lambda: model.stop(op[1], name))
            macro.statement("WRITELOG op %d $RC" % k, "op %d 0" % k)
        elif op[0] == "poke":
            for _ in range(int(op[3])):
                value += 1
                macro.statement("%s POKE %s TEXT %d" % (op[1], item(op[2]), value),
                                effect=lambda: model.poke(item(op[2]), str(value)))
        elif op[0] == "req":
            target = "r%sx%d" % (tag, k)
            macro.statement("%s REQUEST %s %s %s 10000" % (op[1], item(op[2]), op[3], target),
                            effect=lambda: model.request(item(op[2]), target))
            shows = "$" + target if op[3] == "TEXT" else "%s[0,n]" % target
            macro.statement("WRITELOG op %d $RC <%s>" % (k, shows), "op %d 0 <%s>" % (k, model.targets[target]))
        elif op[0] == "take" and (model.texts or model.posted):
            take(macro, shown)
    while model.texts or model.posted:
        take(macro, shown)
    for conv in clients:
        macro.statement("DELETE %s" % conv)
    macro.statement("WRITELOG end %s" % tag, "end %s" % tag)
    return macro.lines, model.log, value


def take(macro, shown):
    """MSG LOOP and what the macro then shows: the message, the entry it
    names, and every target."""
    model = macro.model
    # one-per-statement: MSG LOOP is a statement, after which the shell
    # takes one update; then it waits for a text (taking updates until one
    # is), reads it, and the shell takes one more.
    macro.lines.append("MSG LOOP")
    model.take()
    if not model.texts:
        model.take()
    conv, text, n = model.read()
    model.take()
    macro.statement("WRITELOG $#MSG", text)
    macro.statement("READVAR #MSG #kind #conv #what #item #n")
    # The entry is shown as the conversation has it when the macro reads it.
    macro.lines.append("WRITELOG entry <%s[!ADVISE,$#n]>" % conv)
    model.log.append("entry <%s>" % model.entry(conv, n))
    model.take()
    values = " ".join("<%s>" % shows for _, shows in shown)
    macro.statement("WRITELOG values " + values,
                    "values " + " ".join("<%s>" % model.targets[name] for name, _ in shown))


class Runner:
    def __init__(self, zeq, partner, folder):
        self.zeq, self.partner, self.folder = zeq, partner, folder
        self.seen = {"messages": 0, "dropped": 0, "drop lines": 0}

    def run(self, schedules):
        """Runs the schedules in one program run; the failing one's index
        and what differed, or None."""
        rule = schedules[0].rule
        lines, expected, value = ["[MACRO main]"], [], 0
        for s, schedule in enumerate(schedules):
            body, log, value = build(schedule, str(s), value)
            lines += body
            expected += log
            for line in log:
                self.seen["messages"] += " ADVISEDATA " in line
                self.seen["dropped"] += line.endswith(" -1") and " ADVISEDATA " in line
                self.seen["drop lines"] += " queued for the stopped " in line
        lines.append("EXIT")
        path = os.path.join(self.folder, "schedule.mac")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        partner = subprocess.Popen([self.partner, "partner", rule, "numbers"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        try:
            if partner.stdout.readline().strip() != "ready":
                sys.exit("the partner did not start")
            try:
                done = subprocess.run([self.zeq, path], capture_output=True, text=True, timeout=120,
                                      cwd=self.folder)
                actual, status, err = done.stdout.splitlines(), done.returncode, done.stderr
            except subprocess.TimeoutExpired as e:
                out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
                actual, status, err = out.splitlines(), "timeout (a message that never came?)", ""
        finally:
            partner.kill()
            partner.wait()
        if actual == expected and status == 0:
            return None
        # The first line that differs names its schedule by the last "end" before it.
        first = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b), min(len(actual), len(expected)))
        failing = sum(1 for line in expected[:first] if line.startswith("end "))
        failing = min(failing, len(schedules) - 1)
        context = "\n".join("  expected: %s\n  actual:   %s" % (e, a) for e, a in
                            zip(expected[first:first + 4] + [""] * 4,
                                actual[first:first + 4] + ["(none)"] * 4) if e or a != "(none)")
        return failing, "exit status %s; first difference at log line %d:\n%s\n%s" % (
            status, first + 1, context, err.strip()[-2000:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zeq")
    parser.add_argument("partner")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--schedules", type=int,
                        default=int(os.environ.get("ZEQ_DDE_MODEL_SCHEDULES", "400")))
    parser.add_argument("--replay")
    parser.add_argument("--per-run", type=int, default=10)
    args = parser.parse_args()
    if not os.environ.get("ZEQ_TEST_OWN_BUS"):
        if not shutil.which("dbus-run-session"):
            return 77
        os.environ["ZEQ_TEST_OWN_BUS"] = "1"
        return subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv)
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)
    me = os.path.relpath(__file__)
    with tempfile.TemporaryDirectory() as folder:
        runner = Runner(os.path.abspath(args.zeq), os.path.abspath(args.partner), folder)
        if args.replay:
            schedules = [Schedule.parse(args.replay)]
        else:
            rng = random.Random(args.seed)
            schedules = [Schedule.random(rng) for _ in range(args.schedules)]
        failures = 0
        started = time.monotonic()
        batches = {}
        for schedule in schedules:
            batches.setdefault(schedule.rule, []).append(schedule)
        for rule, group in batches.items():
            for i in range(0, len(group), args.per_run):
                batch = group[i:i + args.per_run]
                while batch:
                    result = runner.run(batch)
                    if result is None:
                        break
                    failing, why = result
                    failures += 1
                    print("schedule fails: %s\nreplay: %s ZEQ PARTNER --replay '%s'\n" %
                          (why, me, batch[failing].text()))
                    batch = batch[failing + 1:]
        print("%d schedules, %d failing, %.0f s; %s" % (len(schedules), failures, time.monotonic() - started,
                                                        ", ".join("%s %d" % kv for kv in runner.seen.items())))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
