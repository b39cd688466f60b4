import {
  buildFileTree,
  mergeSshEvent,
  previewTypeOf,
  shareAddress,
  sshDetails,
  tabForArrivals,
  visibleArtifacts,
  withFreshness,
  type Artifact,
  type ConsoleEntry,
  type SshEvent,
} from './workspacePanels';

const a = (id: string, type = 'plan') => ({ id, type }) as Artifact;

test('literature artifacts and malformed entries get no tab', () => {
  expect(visibleArtifacts([a('1', 'literature'), null, { type: 'plan' }, a('2', 'search'), a('3', 'gpu_session')]).map((x) => x.id)).toEqual(['2', '3']);
  expect(visibleArtifacts({ items: [] })).toEqual([]);
});

test.each([
  ['nothing yet', [], [], null],
  ['first arrival selects the last', [], [a('p1'), a('s1', 'search')], 'artifact-s1'],
  ['a later plan becomes the selected tab', [a('p1')], [a('p1'), a('p2')], 'artifact-p2'],
  ['several later: the first new one', [a('p1')], [a('p1'), a('p2'), a('p3')], 'artifact-p2'],
  ['no change keeps the choice', [a('p1')], [a('p1')], null],
])('artifact tab: %s', (_name, before, after, tab) => {
  expect(tabForArrivals(before, after)).toBe(tab);
});

test.each([
  ['data.json', 'json'],
  ['rows.JSONL', 'json'],
  ['paper.pdf', 'pdf'],
  ['notes.md', 'markdown'],
  ['notes.markdown', 'markdown'],
  ['train.py', 'py'],
  ['cache.pyc', 'py'],
  ['store.db', 'db'],
  ['table.csv', 'csv'],
  ['fig.svg', 'image'],
  ['fig.webp', 'image'],
  ['archive.tar.gz', 'unsupported'],
  ['Makefile', 'unsupported'],
])('preview type of %s is %s', (name, type) => expect(previewTypeOf(name)).toBe(type));

test.each([
  ['https://oss.example.org/a.md', 'https://oss.example.org/a.md?t=42'],
  ['https://oss.example.org/a.md?sig=x&e=1', 'https://oss.example.org/a.md?sig=x&e=1&t=42'],
  ['https://oss.example.org/a.md?sig=x#top', 'https://oss.example.org/a.md?sig=x&t=42#top'],
  ['https://oss.example.org/a.md#top', 'https://oss.example.org/a.md?t=42#top'],
  ['https://oss.example.org/a.md?', 'https://oss.example.org/a.md?t=42'],
])('fresh address of %s', (address, fresh) => expect(withFreshness(address, 42)).toBe(fresh));

test('the file tree folds paths into folders; the last segment is a file', () => {
  const tree = buildFileTree([
    { filename: 'a.py', path: 'src/a.py' },
    { filename: 'b.py', path: 'src/lib/b.py' },
    { filename: 'README.md', path: 'README.md' },
  ]);
  const shape = (nodes: ReturnType<typeof buildFileTree>): unknown => nodes.map((n) => (n.folder ? { [n.name]: shape(n.children) } : n.name));
  expect(shape(tree)).toEqual([{ src: ['a.py', { lib: ['b.py'] }] }, 'README.md']);
});

test.each([
  ['its ssh record first', { ssh: { host: 'h.example.org', username: 'root', port: 2222, password: 'pw1' }, deployment: { containers: [{ info: { ssh_command: 'ssh c', root_password: 'pw2' } }] } }, 'ssh root@h.example.org -p 2222', 'pw1'],
  ['else the first container', { deployment: { containers: [{ info: { ssh_command: 'ssh -p 1 root@c', root_password: 'pw2' } }] } }, 'ssh -p 1 root@c', 'pw2'],
  ['nothing', {}, '', ''],
])('SSH details: %s', (_name, fields, command, password) => {
  expect(sshDetails({ id: 'g', type: 'gpu_session', ...fields })).toEqual({ command, password });
});

describe('SSH console', () => {
  const run = (fields: Partial<SshEvent>): SshEvent => ({ type: 'tool', phase: 'gpu_runtime', streamId: 's1', detail: { toolInput: { command: 'nvidia-smi' } }, ts: 1000, ...fields });
  const feed = (events: SshEvent[]) => events.reduce<ConsoleEntry[]>((list, event) => mergeSshEvent(list, event, 'art-1', 5), []);

  test('two events of one stream and command make one entry with both outputs', () => {
    expect(feed([run({ stdout: 'GPU 0\n' }), run({ stdout: 'ok\n', stderr: 'warn', exit_status: 0 })])).toEqual([
      { key: 'ssh-s1-nvidia-smi', command: 'nvidia-smi', stdout: 'GPU 0\nok\n', stderr: 'warn', exitCode: 0, time: 1000 },
    ]);
  });

  test.each([
    ['another phase', run({ phase: 'setup' })],
    ['another type', run({ type: 'message' })],
  ])('%s does not count', (_name, event) => expect(feed([event])).toEqual([]));

  test('other commands or streams add entries; the summary stands in for a missing command; the artifact id for a missing stream', () => {
    const entries = feed([run({}), run({ detail: null, summary: 'ls' }), run({ streamId: undefined })]);
    expect(entries.map((e) => e.key)).toEqual(['ssh-s1-nvidia-smi', 'ssh-s1-ls', 'ssh-art-1-nvidia-smi']);
  });
});

test.each([
  ['https://site.example.org/', 'https://site.example.org/app/agent-share/w1'],
  [null, 'http://127.0.0.1:18650/app/agent-share/w1'],
  ['javascript:alert(1)', 'http://127.0.0.1:18650/app/agent-share/w1'],
])('share address with site URL %s', (site, address) => {
  expect(shareAddress(site, 'http://127.0.0.1:18650', '/app/agent-share/w1')).toBe(address);
});
