#!/usr/bin/env python3
"""Runs the macros of tests/macros under `ulimit -v` below what each needs,
and judges each run by what the README promises.

For each macro: the run as its macro test makes it (its .args, the offscreen
platform, a session bus of its own, the test fonts, a temporary folder as its
working folder and TEMP), first without a limit, then under limits found by
bisection down to the least address space (KB) that still gives the expected
log and status: the macro's need. Then one run at each of 8 levels from 99 %
of the need down to the start-up floor (to 90 % where the need lies near
it), each under gdb (which learns the
result the master shell's macro ended with: a called macro's `EXIT 1 1`
ends its own frame only) and a time bound. Each run is classed:

  same            the expected log and status
  differs         the status the macro's result gives, another log whose
                  first difference is a statement that answered a code with
                  EMSG or a line naming the shortage
  start-up band   a status the README allows in the band above the floor
  exit 1          status 1 with a line naming one of the README's causes

and these are faults:

  status lost     ended 0 where the master's macro ended with another result
  wrong status    ended N, neither its result nor 1 with a cause
  exit 1 mute     ended 1 (its result another) with no line naming a cause
  differs mute    another log whose first difference says nothing of memory
  left file       a file left in the temporary folder that the unlimited run
                  does not leave and no line names
  SIGABRT, SIGSEGV, signal N   ended by a signal (a backtrace is kept)
  spin, wait      still going at the bound, busy or idle (backtraces kept)

Standard error counts as the program's word only in lines it writes, not in
Qt's, GLib's or the bus daemon's warnings. Not run by CI: a whole sweep
takes hours.

  scripts/memory-sweep.py --build build --out /tmp/sweep [--jobs 2] [NAME...]
  scripts/memory-sweep.py --out /tmp/one --at 210000,205000 table_lock
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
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
LEVEL_COUNT = 8
# Where the README says the program ends at start for want of memory, and
# the few megabytes above it where the libraries' own start may run out.
START_FLOOR_KB = 122 * 1024
BAND_KB = 8 * 1024
# Lines on standard error that are not the program's: the bus daemon's, Qt's
# and GLib's warnings, the shell's note of a core.
FOREIGN = re.compile(r'^(dbus-daemon\[|Q[A-Za-z]+(::\w+)*[:(]|qt\.|\(\S+:\d+\): |\*\* \(|GLib|Gtk|Fontconfig|'
                     r'This plugin|Warning: |bash: |.*core dumped)')
# A line that names a shortage of memory or of a thread.
SHORTAGE = re.compile(r'memory|allocat|cannot start a thread|Resource temporarily unavailable', re.I)
# The README's causes for status 1 where the macro's result is another.
CAUSES_OF_ONE = re.compile(r'cannot start|cannot be loaded|cannot load|not written whole|could not be written|'
                           r'cannot be written|LOGFILE|log lines|not enough memory|memory ran out', re.I)
# Statuses the README allows near the floor: Qt's start ended by a signal,
# the system unable to load the program, 1 with no word.
BAND_STATUSES = {1, 127, 134, 139}
# Environment the macro tests give single macros (tests/CMakeLists.txt).
OWN_ENVIRONMENT = {
    'wave_device_refusals': {'ALSA_CONFIG_PATH': os.path.join(SOURCE, 'tests/support/alsa_null.conf')},
}


def result_line():
    """The line of the program's end where the master shell's result is known."""
    path = os.path.join(SOURCE, 'app', 'master_dialog.cpp')
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if 'm_nExitStatus = ParseInteger(m_strFirstResult' in line:
                return 'master_dialog.cpp:%d' % (number + 1)
    raise SystemExit('no line in %s computes the status from the result' % path)


class Sweep:
    def __init__(self, options):
        self.build = os.path.abspath(options.build)
        self.zeq = os.path.join(self.build, 'app', 'zeq')
        self.probe = os.path.join(self.build, 'tests', 'zeq_picture_probe')
        self.fonts = os.path.join(self.build, 'fontconfig', 'test_fonts.conf')
        self.out = os.path.abspath(options.out)
        self.bound = options.bound
        self.floor = options.floor
        self.ceiling = options.ceiling
        self.start_floor = options.start_floor
        self.at = options.at
        self.breakpoint = result_line()
        os.makedirs(os.path.join(self.out, 'backtraces'), exist_ok=True)
        os.makedirs(os.path.join(self.out, 'runs'), exist_ok=True)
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

    def environment(self, name, temp):
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', TEMP=temp, FONTCONFIG_FILE=self.fonts)
        environment.pop('DISPLAY', None)
        environment.pop('WAYLAND_DISPLAY', None)
        environment.update(OWN_ENVIRONMENT.get(name, {}))
        return environment

    def run(self, name, limit, bound, judged=True):
        """One run under `ulimit -v limit` (None: no limit) within bound
        seconds; judged runs go under gdb, which learns the master's result
        and takes the backtraces."""
        temp = tempfile.mkdtemp(prefix='zeq-sweep-%s-' % name)
        work = tempfile.mkdtemp(prefix='zeq-sweep-gdb-')
        out_path, err_path = os.path.join(work, 'out'), os.path.join(work, 'err')
        command = [self.zeq] + self.arguments(name)
        if judged:
            script = os.path.join(work, 'commands.gdb')
            with open(script, 'w') as f:
                f.write(self.gdb_script(command, limit, out_path, err_path))
            inner = 'exec gdb -batch -nx -q -x %s' % shlex.quote(script)
        else:
            limit_text = 'ulimit -v %d; ' % limit if limit else ''
            inner = '%s%s >%s 2>%s' % (limit_text, ' '.join(shlex.quote(a) for a in command),
                                      shlex.quote(out_path), shlex.quote(err_path))
        started = time.monotonic()
        process = subprocess.Popen(['dbus-run-session', '--', 'bash', '-c', inner], cwd=temp,
                                   env=self.environment(name, temp), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        still = None
        try:
            driver, _ = process.communicate(timeout=bound)
        except subprocess.TimeoutExpired:
            still = self.stop(process, judged)
            try:
                driver, _ = process.communicate(timeout=150)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                driver, _ = process.communicate()
        seconds = time.monotonic() - started
        driver = driver.decode('utf-8', 'replace')
        # As CMake's execute_process hands the macro test its log.
        out = read(out_path).replace('\r\n', '\n')
        err = read(err_path)
        status, result, killed_by = None, None, None
        if judged:
            match = re.search(r'@@RESULT status (-?\d+) result L?"(.*)"', driver)
            if match:
                result = match.group(2)
            match = re.search(r'exited with code (\d+)', driver)
            status = int(match.group(1), 8) if match else (0 if 'exited normally' in driver else None)
            match = re.search(r'(?:received|terminated with) signal (SIG\w+)', driver)
            killed_by = match.group(1) if match and status is None else None
        else:
            status = process.returncode
        files = sorted(os.path.relpath(os.path.join(root, f), temp)
                       for root, _, names in os.walk(temp) for f in names if not f.startswith('core'))
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
        backtrace = driver[driver.find('@@BACKTRACE'):] if '@@BACKTRACE' in driver else None
        return {'limit': limit, 'still': still, 'status': status, 'result': result, 'signal': killed_by,
                'out': out, 'err': err, 'files': files, 'seconds': round(seconds, 1), 'backtrace': backtrace}

    def gdb_script(self, command, limit, out_path, err_path):
        wrapper = 'prlimit --as=%d --' % (limit * 1024) if limit else ''
        lines = [
            'set pagination off', 'set confirm off', 'set width 0', 'set print thread-events off',
            'set disable-randomization off', 'set startup-with-shell on',
            # The program's own signals go to it; a fault stops it for its backtrace.
            'handle all nostop noprint pass',
            'handle SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL stop print nopass',
            'handle SIGINT stop print nopass',
            'set breakpoint pending on',
            'break %s' % self.breakpoint,
            'commands',
            'silent',
            'printf "@@RESULT status %d result ", m_nExitStatus',
            'output m_strFirstResult',
            'printf "\\n"',
            'continue',
            'end',
        ]
        if wrapper:
            lines.append('set exec-wrapper %s' % wrapper)
        lines += ['set args %s >%s 2>%s' % (' '.join(shlex.quote(a) for a in command[1:]),
                                            shlex.quote(out_path), shlex.quote(err_path)),
                  'file %s' % command[0], 'run', 'printf "@@BACKTRACE\\n"', 'bt 30', 'printf "@@THREADS\\n"',
                  'thread apply all bt 30', 'kill']
        return '\n'.join(lines) + '\n'

    def stop(self, process, judged):
        """At the bound: whether the program spins or waits, then a stop that
        gives its backtrace."""
        pid = self.zeq_pid(process.pid)
        if pid is None:
            os.killpg(process.pid, signal.SIGKILL)
            return 'wait'
        before = cpu_seconds(pid)
        time.sleep(3)
        busy = cpu_seconds(pid) - before
        kind = 'spin' if busy > 0.3 else 'wait'
        try:
            # gdb stops the program on it and takes every thread's backtrace.
            os.kill(pid, signal.SIGINT if judged else signal.SIGKILL)
        except OSError:
            pass
        return kind

    def zeq_pid(self, root):
        """The zeq among the descendants of the run's first process (gdb
        gives its program a process group of its own)."""
        parents = {}
        for pid in os.listdir('/proc'):
            if pid.isdigit():
                try:
                    with open('/proc/%s/stat' % pid) as f:
                        parents[int(pid)] = int(f.read().rsplit(')', 1)[1].split()[1])
                except (OSError, IndexError, ValueError):
                    continue
        for pid in parents:
            ancestor = pid
            while ancestor in parents and ancestor != root and ancestor > 1:
                ancestor = parents[ancestor]
            try:
                if ancestor == root and os.readlink('/proc/%d/exe' % pid) == self.zeq:
                    return pid
            except OSError:
                continue
        return None

    def same(self, name, result):
        log, status = self.expected(name)
        return result['still'] is None and result['status'] == status and result['out'] == log

    def own_lines(self, result):
        """The program's own words beyond its log: standard error without
        foreign warnings."""
        return [l for l in result['err'].splitlines() if l.strip() and not FOREIGN.match(l)]

    def judge(self, name, result, baseline):
        """The class of a judged run and the line that shows it."""
        log, expected_status = self.expected(name)
        if result['still']:
            return result['still'], ''
        if result['signal']:
            # Near the floor the libraries' own start may run out; the
            # program's own code never may.
            if self.in_band(result) and not own_fault(result['backtrace'] or ''):
                return 'start-up band', result['signal']
            return result['signal'], ''
        status = result['status']
        if status is None:
            return 'no status', ''
        words = self.own_lines(result)
        out_lines, log_lines = result['out'].splitlines(), log.splitlines()
        first = first_difference(out_lines, log_lines)
        differing = out_lines[first] if first is not None and first < len(out_lines) else ''
        left = [f for f in result['files'] if f not in baseline['files']
                and not any(os.path.basename(f) in line for line in out_lines + words)]
        causes = [l for l in words + out_lines[first or 0:] if CAUSES_OF_ONE.search(l)]
        if status == 1 and causes and expected_status != 1:
            return 'exit 1', causes[0]
        if result['result'] is None:
            # Ended before the master shell's end: at start.
            if self.in_band(result) and status in BAND_STATUSES:
                return 'start-up band', (words or [''])[-1]
            return 'exit %d mute' % status if status == 1 else 'wrong status', (words or [''])[-1]
        number = int(result['result']) if re.fullmatch(r'\d+', result['result'].strip()) else None
        mapped = number if number is not None and number <= 255 else 0
        if status == 0 and mapped != 0:
            return 'status lost', 'result %s' % result['result']
        if status != mapped:
            if status == 1:
                return 'exit 1 mute', differing
            return 'wrong status', 'status %d, result %s' % (status, result['result'])
        if left:
            return 'left file', ', '.join(left)
        if first is None:
            return ('same' if status == expected_status else 'differs'), ''
        if SHORTAGE.search(differing) or answered_code(differing, log_lines[first] if first < len(log_lines) else ''):
            return 'differs', differing
        return 'differs mute', differing or '(log ends early)'

    def in_band(self, result):
        return result['limit'] is not None and result['limit'] <= self.start_floor + BAND_KB

    def need(self, name, baseline_seconds):
        """The least limit in KB that gives the expected run, by bisection to 1 %."""
        bound = min(self.bound, 3 * baseline_seconds + 15)
        low, high = self.floor, self.ceiling
        if not self.same(name, self.run(name, high, bound, judged=False)):
            return None
        while high - low > max(500, high // 100):
            middle = (low + high) // 2
            if self.same(name, self.run(name, middle, bound, judged=False)):
                high = middle
            else:
                low = middle
        return high

    def levels(self, need):
        """8 limits from 99 % of the need down to the start-up floor, or to
        90 % where the need lies near it."""
        top = int(need * 0.99)
        bottom = min(self.start_floor, int(need * 0.9))
        step = (top - bottom) / (LEVEL_COUNT - 1)
        return [(round((top - i * step) / need, 3), int(top - i * step)) for i in range(LEVEL_COUNT)]

    def sweep(self, name):
        baseline = self.run(name, None, self.bound, judged=False)
        record = {'name': name, 'baseline': 'same' if self.same(name, baseline) else 'not same', 'runs': []}
        if record['baseline'] != 'same':
            record['said'] = (self.own_lines(baseline) + baseline['out'].splitlines())[-5:]
            return self.report(record)
        if self.at:
            record['need'] = None
            limits = [(limit / self.at[0], limit) for limit in self.at]
        else:
            record['need'] = self.need(name, baseline['seconds'])
            if record['need'] is None:
                record['baseline'] = 'not same at %d KB' % self.ceiling
                return self.report(record)
            limits = self.levels(record['need'])
        for level, limit in limits:
            result = self.run(name, limit, self.bound)
            # What the run did, to judge it again without running it.
            with open(os.path.join(self.out, 'runs', '%s-%d.json' % (name, limit)), 'w') as f:
                json.dump({'result': result, 'baseline_files': baseline['files']}, f)
            kind, line = self.judge(name, result, baseline)
            entry = {'level': level, 'limit': limit, 'kind': kind, 'line': line, 'status': result['status'],
                     'result': result['result'], 'seconds': result['seconds']}
            if result['backtrace'] and kind not in PASSES:
                entry['frame'] = project_frame(result['backtrace'], kind)
                path = os.path.join(self.out, 'backtraces', '%s-%d.txt' % (name, limit))
                with open(path, 'w') as f:
                    f.write('%s under ulimit -v %d: %s %s\n\n' % (name, limit, kind, line))
                    f.write('\n'.join(self.own_lines(result)) + '\n\n' + result['backtrace'])
                entry['backtrace'] = path
            record['runs'].append(entry)
        return self.report(record)

    def report(self, record):
        with self.lock:
            with open(os.path.join(self.out, 'results.jsonl'), 'a') as f:
                f.write(json.dumps(record) + '\n')
            print(table(record), flush=True)
        return record


PASSES = ('same', 'differs', 'start-up band', 'exit 1')


def read(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.read()
    except OSError:
        return ''


def cpu_seconds(pid):
    try:
        with open('/proc/%d/stat' % pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
    except (OSError, IndexError, ValueError):
        return 0.0


def first_difference(lines, expected):
    for i, (a, b) in enumerate(zip(lines, expected)):
        if a != b:
            return i
    return None if len(lines) == len(expected) else min(len(lines), len(expected))


def answered_code(line, expected):
    """Whether the line differs from the expected one by a code other than 0
    and a text beside it: a statement that answered a code with EMSG."""
    codes = re.findall(r'\b\d+\b', line)
    return any(code != '0' for code in codes) and len(line) > len(expected) and 'RC' in line.upper()


def own_fault(backtrace):
    """Whether the innermost frame of the stopped thread, past the C
    library's abort and allocator, is the project's own code."""
    current = backtrace.partition('@@THREADS')[0]
    for line in current.splitlines():
        if not re.match(r'#\d+ ', line) or re.search(r'\b(raise|abort|__libc|__GI_|__pthread_kill|malloc|'
                                                     r'_int_|__fortify|__chk_fail|operator new|__cxa_|'
                                                     r'std::terminate|__gnu_cxx)', line):
            continue
        return ' at /work/main/' in line and '/_deps/' not in line
    return False


def project_frame(backtrace, kind):
    """The innermost frame of the project's own code: in the thread a signal
    stopped, or for a run still going in the thread that runs a macro."""
    current, _, threads = backtrace.partition('@@THREADS')
    if kind in ('spin', 'wait'):
        shells = [t for t in threads.split('\nThread ') if 'statement_executor' in t or 'CShell::' in t]
        current = shells[0] if shells else threads
    frames = [re.sub(r'^#\d+\s+(0x[0-9a-f]+ in )?', '', l) for l in current.splitlines() if re.match(r'#\d+ ', l)]
    own = [f for f in frames if ' at /work/main/' in f and '/_deps/' not in f]
    if not own:
        return frames[0][:160] if frames else ''
    if kind in ('spin', 'wait') or own[0] == frames[0]:
        return own[0][:160]
    # A library's frame that the program's own code called.
    inner = next((f for f in frames if not re.match(r'\?\? |__GI_|__pthread_kill|raise|abort', f)), frames[0])
    return (inner.split(' (')[0] + ' < ' + own[0])[:200]


def table(record):
    lines = ['%s: need %s KB%s' % (record['name'], format(record['need'], ',') if record.get('need') else '-',
                                   '' if record['baseline'] == 'same' else ' (' + record['baseline'] + ')')]
    for entry in record['runs']:
        lines.append('  %5.1f %%  %9s KB  %-14s %5.1f s  %s%s' % (
            entry['level'] * 100, format(entry['limit'], ','), entry['kind'], entry['seconds'], entry['line'][:100],
            ('  [' + entry['frame'] + ']') if entry.get('frame') else ''))
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--out', required=True, help='folder for results.jsonl, runs/ and backtraces/')
    parser.add_argument('--jobs', type=int, default=2)
    parser.add_argument('--bound', type=float, default=60, help='seconds a run may take')
    parser.add_argument('--floor', type=int, default=60000, help='lowest limit the bisection tries (KB)')
    parser.add_argument('--ceiling', type=int, default=1500000, help='highest limit the bisection tries (KB)')
    parser.add_argument('--start-floor', type=int, default=START_FLOOR_KB,
                        help='the lowest level (KB): where the program cannot start')
    parser.add_argument('--at', type=lambda text: [int(x) for x in text.split(',')],
                        help='run at these limits in KB instead of finding the need')
    parser.add_argument('names', nargs='*', help='macros to sweep (all by default)')
    options = parser.parse_args()
    names = options.names or sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(MACROS, '*.mac')))
    sweep = Sweep(options)
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        records = list(pool.map(sweep.sweep, names))
    counts = {}
    for record in records:
        for entry in record['runs']:
            counts[entry['kind']] = counts.get(entry['kind'], 0) + 1
    faults = [(r['name'], e) for r in records for e in r['runs'] if e['kind'] not in PASSES]
    print('\n%d macros, %d runs below the need: %s' % (
        len(records), sum(len(r['runs']) for r in records),
        ', '.join('%s %d' % (kind, n) for kind, n in sorted(counts.items()))))
    print('not passes:')
    for name, entry in faults:
        print('  %s  %s KB  %s  %s  %s' % (name, format(entry['limit'], ','), entry['kind'], entry['line'][:100],
                                         entry.get('frame', '')))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
