#!/usr/bin/env python3
"""Runs the macros of tests/macros under `ulimit -v` below what each needs.

For each macro: the run as its macro test makes it (its .args, the offscreen
platform, a session bus of its own, the test fonts, a temporary folder as its
working folder and TEMP), first without a limit, then under limits found by
bisection down to the least address space (KB) that still gives the expected
log and status: the macro's need. Then one run at each level below the need
(99, 97, 94, 90, 80 and 65 % by default), each under a time bound, and each
run is classed:

  same         the expected log and status
  exit N       ended N (not 0 or the expected status) with a line saying why
  exit N mute  ended N with no line beyond the expected log
  0 differs    ended 0 (or the expected status) with another log
  SIGABRT, SIGSEGV, signal N   ended by a signal (a backtrace of its core is kept)
  hang         the bound was reached (a backtrace of every thread is kept)

Not run by CI: a whole sweep takes about an hour with three runs at once.

  scripts/memory-sweep.py --build build --out /tmp/sweep [--jobs 3] [NAME...]
  scripts/memory-sweep.py --out /tmp/one --at 210000,205000 table_lock
"""
import argparse
import concurrent.futures
import glob
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MACROS = os.path.join(SOURCE, 'tests', 'macros')
LEVELS = [0.99, 0.97, 0.94, 0.90, 0.80, 0.65]
# Lines every run writes on standard error, whatever it does.
NOISE = ('dbus-daemon[', 'QStandardPaths:', '@@STATUS')
# Environment the macro tests give single macros (tests/CMakeLists.txt).
OWN_ENVIRONMENT = {
    'wave_device_refusals': {'ALSA_CONFIG_PATH': os.path.join(SOURCE, 'tests/support/alsa_null.conf')},
}


class Sweep:
    def __init__(self, options):
        self.build = os.path.abspath(options.build)
        self.zeq = os.path.join(self.build, 'app', 'zeq')
        self.probe = os.path.join(self.build, 'tests', 'zeq_picture_probe')
        self.fonts = os.path.join(self.build, 'fontconfig', 'test_fonts.conf')
        self.out = os.path.abspath(options.out)
        self.bound = options.bound
        self.levels = options.levels
        self.floor = options.floor
        self.ceiling = options.ceiling
        self.at = options.at
        os.makedirs(os.path.join(self.out, 'backtraces'), exist_ok=True)
        self.lock = threading.Lock()

    def arguments(self, name):
        path = os.path.join(MACROS, name + '.args')
        if not os.path.exists(path):
            return [os.path.join(MACROS, name + '.mac')]
        with open(path, encoding='utf-8') as lines:
            # CMake's file(STRINGS) drops empty lines.
            return [line.rstrip('\n').replace('@DIR@', MACROS).replace('@PROBE@', self.probe)
                    for line in lines if line.rstrip('\n')]

    def expected(self, name):
        with open(os.path.join(MACROS, name + '.expected'), encoding='utf-8', errors='replace') as f:
            log = f.read()
        status = 0
        path = os.path.join(MACROS, name + '.status')
        if os.path.exists(path):
            with open(path) as f:
                status = int(f.read().split()[0])
        return log, status

    def run(self, name, limit, bound, keep_backtrace=True):
        """One run under `ulimit -v limit` (None: no limit) within bound seconds."""
        temp = tempfile.mkdtemp(prefix='zeq-sweep-%s-' % name)
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', TEMP=temp, FONTCONFIG_FILE=self.fonts)
        environment.pop('DISPLAY', None)
        environment.pop('WAYLAND_DISPLAY', None)
        environment.update(OWN_ENVIRONMENT.get(name, {}))
        command = ' '.join(shlex.quote(a) for a in [self.zeq] + self.arguments(name))
        limit_text = 'ulimit -v %d; ' % limit if limit else ''
        script = 'ulimit -c unlimited; %s%s; echo "@@STATUS $?" >&2' % (limit_text, command)
        started = time.monotonic()
        process = subprocess.Popen(['dbus-run-session', '--', 'bash', '-c', script], cwd=temp,
                                   env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        hung = False
        backtrace = None
        try:
            out, err = process.communicate(timeout=bound)
        except subprocess.TimeoutExpired:
            hung = True
            if keep_backtrace:
                backtrace = self.attach(process.pid)
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
        seconds = time.monotonic() - started
        # As CMake's execute_process hands the macro test its log.
        out = out.decode('utf-8', 'replace').replace('\r\n', '\n')
        err = err.decode('utf-8', 'replace')
        status = None
        for line in reversed(err.splitlines()):
            if line.startswith('@@STATUS '):
                status = int(line.split()[1])
                break
        cores = glob.glob(os.path.join(temp, 'core*'))
        if cores and keep_backtrace and status is not None and status > 128:
            backtrace = self.gdb(['-c', cores[0]])
        shutil.rmtree(temp, ignore_errors=True)
        return {'limit': limit, 'hung': hung, 'status': status, 'out': out, 'err': err,
                'seconds': round(seconds, 1), 'backtrace': backtrace}

    def gdb(self, target):
        try:
            return subprocess.run(['gdb', '-batch', '-nx', '-ex', 'set pagination off',
                                   '-ex', 'thread apply all bt', self.zeq] + target,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=120).stdout.decode('utf-8', 'replace')
        except subprocess.TimeoutExpired:
            return 'gdb did not end within 120 s'

    def attach(self, group):
        """Backtraces of the zeq that runs in the process group, while it hangs."""
        for pid in os.listdir('/proc'):
            if not pid.isdigit():
                continue
            try:
                if os.getpgid(int(pid)) != group or os.readlink('/proc/%s/exe' % pid) != self.zeq:
                    continue
            except OSError:
                continue
            return self.gdb(['-p', pid])
        return 'no zeq process found in the hung run'

    def same(self, name, result):
        log, status = self.expected(name)
        return not result['hung'] and result['status'] == status and result['out'] == log

    def kind(self, name, result):
        if result['hung']:
            return 'hang'
        status = result['status']
        if status is None:
            return 'no status'
        if status > 128:
            number = status - 128
            return {signal.SIGABRT: 'SIGABRT', signal.SIGSEGV: 'SIGSEGV'}.get(number, 'signal %d' % number)
        log, expected_status = self.expected(name)
        if status == expected_status:
            return 'same' if result['out'] == log else '%d differs' % status
        said = self.said(name, result)
        return 'exit %d' % status if said else 'exit %d mute' % status

    def said(self, name, result):
        """The lines a run wrote beyond the expected log: its own words on why."""
        log, _ = self.expected(name)
        known = set(log.splitlines())
        lines = [l for l in result['out'].splitlines() if l not in known]
        lines += [l for l in result['err'].splitlines()
                  if l.strip() and not l.startswith(NOISE) and 'core dumped' not in l]
        return lines

    def need(self, name, baseline_seconds):
        """The least limit in KB that gives the expected run, by bisection."""
        bound = min(self.bound, 3 * baseline_seconds + 15)
        low, high = self.floor, self.ceiling
        if not self.same(name, self.run(name, high, bound, keep_backtrace=False)):
            return None
        while high - low > max(500, high // 200):
            middle = (low + high) // 2
            if self.same(name, self.run(name, middle, bound, keep_backtrace=False)):
                high = middle
            else:
                low = middle
        return high

    def sweep(self, name):
        baseline = self.run(name, None, self.bound, keep_backtrace=False)
        record = {'name': name, 'baseline': self.kind(name, baseline), 'runs': []}
        if record['baseline'] != 'same':
            record['said'] = self.said(name, baseline)[-5:]
            return self.report(record)
        if self.at:
            record['need'] = None
            limits = [(limit / self.at[0], limit) for limit in self.at]
        else:
            record['need'] = self.need(name, baseline['seconds'])
            if record['need'] is None:
                record['baseline'] = 'not same at %d KB' % self.ceiling
                return self.report(record)
            limits = [(level, int(record['need'] * level)) for level in self.levels]
        for level, limit in limits:
            result = self.run(name, limit, self.bound)
            entry = {'level': level, 'limit': limit, 'kind': self.kind(name, result),
                     'seconds': result['seconds']}
            if entry['kind'] != 'same':
                entry['said'] = self.said(name, result)[-4:]
            if result['backtrace']:
                path = os.path.join(self.out, 'backtraces', '%s-%d.txt' % (name, limit))
                with open(path, 'w') as f:
                    f.write('%s under ulimit -v %d: %s\n\n' % (name, limit, entry['kind']))
                    f.write('\n'.join(self.said(name, result)) + '\n\n' + result['backtrace'])
                entry['backtrace'] = path
            record['runs'].append(entry)
        return self.report(record)

    def report(self, record):
        with self.lock:
            with open(os.path.join(self.out, 'results.jsonl'), 'a') as f:
                f.write(json.dumps(record) + '\n')
            print(table(record), flush=True)
        return record


def table(record):
    lines = ['%s: need %s KB%s' % (record['name'], format(record['need'], ',') if record.get('need') else '-',
                                   '' if record['baseline'] == 'same' else ' (' + record['baseline'] + ')')]
    for entry in record['runs']:
        lines.append('  %3d %%  %9s KB  %-12s %5.1f s  %s' % (
            round(entry['level'] * 100), format(entry['limit'], ','), entry['kind'], entry['seconds'],
            (entry.get('said') or [''])[-1][:100]))
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--out', required=True, help='folder for results.jsonl and backtraces/')
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--bound', type=float, default=60, help='seconds a run may take')
    parser.add_argument('--floor', type=int, default=60000, help='lowest limit the bisection tries (KB)')
    parser.add_argument('--ceiling', type=int, default=1500000, help='highest limit the bisection tries (KB)')
    parser.add_argument('--levels', type=lambda text: [float(x) / 100 for x in text.split(',')],
                        default=LEVELS, help='percentages of the need, e.g. 99,97,94')
    parser.add_argument('--at', type=lambda text: [int(x) for x in text.split(',')],
                        help='run at these limits in KB instead of finding the need')
    parser.add_argument('names', nargs='*', help='macros to sweep (all by default)')
    options = parser.parse_args()
    names = options.names or sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(MACROS, '*.mac')))
    sweep = Sweep(options)
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        records = list(pool.map(sweep.sweep, names))
    faults = [(r['name'], e) for r in records for e in r['runs']
              if e['kind'] == 'hang' or e['kind'].startswith('SIG') or e['kind'].startswith('signal')]
    print('\n%d macros, %d runs below the need, %d ended by a signal or hung' %
          (len(records), sum(len(r['runs']) for r in records), len(faults)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
