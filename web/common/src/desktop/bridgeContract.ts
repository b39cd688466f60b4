// The pages' side of the bridge contract, read from their source: which native commands they call,
// with which argument keys and types, what they expect back, and how they declare the records.
// `checkBridgeContract` compares that with the contract the native program prints
// (`tessarka-headless --print-contract`) and lists every difference as one line of text.
// Only the test of the contract uses this file.
import ts from 'typescript';

export interface ContractArg {
  key: string;
  type: string;
  optional: boolean;
}

export interface ContractCommand {
  name: string;
  runs: string;
  args: ContractArg[];
  answer: string;
}

export interface ContractField {
  key: string;
  type: string;
  nullable: boolean;
}

export interface ContractRecord {
  name: string;
  fields: ContractField[];
}

export interface BridgeContract {
  commands: ContractCommand[];
  records: ContractRecord[];
}

export interface SourceFile {
  path: string;
  text: string;
}

/** Commands whose name begins with this prefix belong to the web-view shell itself. */
const BUILTIN_PREFIX = 'tessarka:';

/** The TypeScript spelling of a contract type: native integers are numbers, lists are arrays. */
export function tsTypeOf(type: string, nullable = false): string {
  const alternatives = type.split('|').map((part) => part.trim());
  const spelled = alternatives.map((part) => {
    if (part.endsWith('[]')) return `${tsTypeOf(part.slice(0, -2))}[]`;
    if (part === 'u8' || part === 'u32' || part === 'i32' || part === 'i64') return 'number';
    return part;
  });
  if (nullable) spelled.push('null');
  return normalizeType(spelled.join('|'));
}

/** A type's text without blanks, its union members sorted, so that two spellings compare. */
function normalizeType(text: string): string {
  return text
    .replace(/\s+/g, '')
    .split('|')
    .filter((part) => part !== '')
    .sort()
    .join('|');
}

interface Member {
  name: string;
  optional: boolean;
  type: string | null; // normalized; null when not declared
}

interface DeclaredShape {
  members: Member[];
  open: boolean; // has an index signature: may leave fields out
}

/** A command call found in the source, with what it sends and what it expects. */
interface CallSite {
  where: string;
  command: string;
  sentKeys: string[] | null; // null: not readable from the source
  declared: Member[] | null; // the declared argument type's members, when declared
  answer: string | null; // the declared answer type, normalized
}

function propertyName(name: ts.PropertyName): string | null {
  if (ts.isIdentifier(name) || ts.isStringLiteral(name)) return name.text;
  return null;
}

function membersOf(members: ts.NodeArray<ts.TypeElement>): DeclaredShape {
  const out: Member[] = [];
  let open = false;
  for (const m of members) {
    if (ts.isIndexSignatureDeclaration(m)) open = true;
    if (!ts.isPropertySignature(m)) continue;
    const name = propertyName(m.name);
    if (name === null) continue;
    out.push({ name, optional: m.questionToken !== undefined, type: m.type ? normalizeType(m.type.getText()) : null });
  }
  return { members: out, open };
}

/** Every interface and object type alias of the files, by name. */
function declaredShapes(files: ts.SourceFile[]): Map<string, { where: string; shape: DeclaredShape }[]> {
  const shapes = new Map<string, { where: string; shape: DeclaredShape }[]>();
  const add = (name: string, where: string, shape: DeclaredShape) =>
    shapes.set(name, [...(shapes.get(name) ?? []), { where, shape }]);
  for (const file of files) {
    const visit = (node: ts.Node) => {
      if (ts.isInterfaceDeclaration(node)) add(node.name.text, file.fileName, membersOf(node.members));
      if (ts.isTypeAliasDeclaration(node) && ts.isTypeLiteralNode(node.type))
        add(node.name.text, file.fileName, membersOf(node.type.members));
      ts.forEachChild(node, visit);
    };
    visit(file);
  }
  return shapes;
}

/** The object a function argument sends, when it is an arrow function answering an object literal. */
function returnedObject(node: ts.Expression | undefined): ts.ObjectLiteralExpression | null {
  if (!node || !ts.isArrowFunction(node)) return null;
  let body: ts.Node = node.body;
  while (ts.isParenthesizedExpression(body)) body = body.expression;
  return ts.isObjectLiteralExpression(body) ? body : null;
}

function keysOf(object: ts.ObjectLiteralExpression): string[] | null {
  const keys: string[] = [];
  for (const p of object.properties) {
    if (ts.isSpreadAssignment(p)) return null;
    if (ts.isShorthandPropertyAssignment(p)) keys.push(p.name.text);
    else if (ts.isPropertyAssignment(p)) {
      const name = propertyName(p.name);
      if (name === null) return null;
      keys.push(name);
    } else return null;
  }
  return keys;
}

function isInvoke(callee: ts.Expression): boolean {
  const name = ts.isIdentifier(callee)
    ? callee.text
    : ts.isPropertyAccessExpression(callee)
      ? callee.name.text
      : '';
  return /invoke/i.test(name);
}

function lineOf(file: ts.SourceFile, node: ts.Node): string {
  return `${file.fileName}:${file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1}`;
}

function resolveDeclared(
  type: ts.TypeNode | undefined,
  shapes: Map<string, { where: string; shape: DeclaredShape }[]>,
): Member[] | null {
  if (!type) return null;
  if (ts.isTypeLiteralNode(type)) return membersOf(type.members).members;
  if (ts.isTypeReferenceNode(type) && ts.isIdentifier(type.typeName)) {
    const found = shapes.get(type.typeName.text);
    if (found && found.length === 1) return found[0].shape.members;
  }
  return null;
}

/** The command names of `DESKTOP_COMMANDS`-style tables: object literals whose values are names. */
function commandTable(files: ts.SourceFile[]): Map<string, string> {
  const table = new Map<string, string>();
  for (const file of files) {
    const visit = (node: ts.Node) => {
      if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.name.text === 'DESKTOP_COMMANDS') {
        let init = node.initializer;
        while (init && (ts.isAsExpression(init) || ts.isParenthesizedExpression(init))) init = init.expression;
        if (init && ts.isObjectLiteralExpression(init)) {
          for (const p of init.properties) {
            if (ts.isPropertyAssignment(p) && ts.isStringLiteral(p.initializer)) {
              const key = propertyName(p.name);
              if (key !== null) table.set(key, p.initializer.text);
            }
          }
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(file);
  }
  return table;
}

function callSites(
  files: ts.SourceFile[],
  names: Map<string, string>,
  known: Set<string>,
  shapes: Map<string, { where: string; shape: DeclaredShape }[]>,
): CallSite[] {
  const sites: CallSite[] = [];
  const commandOf = (arg: ts.Expression | undefined, invoke: boolean): string | null => {
    if (!arg) return null;
    if (
      ts.isPropertyAccessExpression(arg) &&
      ts.isIdentifier(arg.expression) &&
      arg.expression.text === 'DESKTOP_COMMANDS'
    )
      return names.get(arg.name.text) ?? `DESKTOP_COMMANDS.${arg.name.text}`;
    // A literal is a command name as the first argument of an invoke function, or when it names one.
    if (ts.isStringLiteral(arg) && (invoke || known.has(arg.text))) return arg.text;
    return null;
  };
  for (const file of files) {
    const visit = (node: ts.Node) => {
      if (ts.isCallExpression(node)) {
        const invoke = isInvoke(node.expression);
        const index = invoke ? 0 : node.arguments.findIndex((a) => commandOf(a, false) !== null);
        const command = index >= 0 ? commandOf(node.arguments[index], invoke) : null;
        if (command !== null && !command.startsWith(BUILTIN_PREFIX)) {
          const typeArgs = node.typeArguments ?? ts.factory.createNodeArray<ts.TypeNode>();
          let sentKeys: string[] | null = null;
          let declared: Member[] | null = null;
          let answer: ts.TypeNode | undefined;
          if (invoke) {
            const sent = node.arguments[1];
            if (sent === undefined) sentKeys = [];
            else if (ts.isObjectLiteralExpression(sent)) sentKeys = keysOf(sent);
            answer = typeArgs[0];
          } else {
            // A factory of command calls: (..., command, ..., (arg) => ({ sent })) with the argument
            // type first among its type arguments and, when it has two, the answer type second.
            const last = node.arguments[node.arguments.length - 1];
            const object = returnedObject(last);
            if (object) sentKeys = keysOf(object);
            else if (last && ts.isArrowFunction(last) && last.body.getText() === 'undefined') sentKeys = [];
            declared = resolveDeclared(typeArgs[0], shapes);
            if (sentKeys === null && declared !== null) sentKeys = declared.map((m) => m.name);
            answer = typeArgs.length >= 2 ? typeArgs[1] : undefined;
          }
          sites.push({
            where: lineOf(file, node),
            command,
            sentKeys,
            declared,
            answer: answer ? normalizeType(answer.getText()) : null,
          });
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(file);
  }
  return sites;
}

function parse(files: SourceFile[]): ts.SourceFile[] {
  return files.map((f) =>
    ts.createSourceFile(
      f.path,
      f.text,
      ts.ScriptTarget.Latest,
      true,
      f.path.endsWith('.tsx') ? ts.ScriptKind.TSX : f.path.endsWith('.js') ? ts.ScriptKind.JS : ts.ScriptKind.TS,
    ),
  );
}

const UNCHECKED_ANSWERS = new Set(['unknown', 'any']);

/** Every difference between the pages' source and the contract, one line each (none: they agree). */
export function checkBridgeContract(contract: BridgeContract, sources: SourceFile[]): string[] {
  const files = parse(sources);
  const shapes = declaredShapes(files);
  const commands = new Map(contract.commands.map((c) => [c.name, c]));
  const records = new Map(contract.records.map((r) => [r.name, r]));
  const names = commandTable(files);
  const problems: string[] = [];

  for (const [key, name] of names) {
    if (!commands.has(name)) problems.push(`DESKTOP_COMMANDS.${key}: no command ${name}`);
  }

  // Records the pages depend on: the answers of the commands they call, the records those hold,
  // and the records they send.
  const needed = new Set<string>();
  const need = (type: string) => {
    for (const part of type.split('|')) {
      const name = part.trim().replace(/\[\]$/, '');
      const record = records.get(name);
      if (!record || needed.has(name)) continue;
      needed.add(name);
      for (const f of record.fields) need(f.type);
    }
  };

  for (const site of callSites(files, names, new Set(commands.keys()), shapes)) {
    const command = commands.get(site.command);
    if (!command) {
      problems.push(`${site.where}: no command ${site.command}`);
      continue;
    }
    need(command.answer);
    for (const a of command.args) need(a.type);
    if (site.sentKeys !== null) {
      const allowed = new Set(command.args.map((a) => a.key));
      for (const key of site.sentKeys)
        if (!allowed.has(key)) problems.push(`${site.where}: ${command.name} takes no argument ${key}`);
      for (const a of command.args)
        if (!a.optional && !site.sentKeys.includes(a.key))
          problems.push(`${site.where}: ${command.name} needs the argument ${a.key}`);
    }
    for (const m of site.declared ?? []) {
      const arg = command.args.find((a) => a.key === m.name);
      if (!arg || m.type === null) continue;
      // An optional argument may be declared with or without null.
      const acceptable = [tsTypeOf(arg.type, arg.optional), tsTypeOf(arg.type)];
      if (!acceptable.includes(m.type))
        problems.push(`${site.where}: ${command.name} argument ${m.name} is ${arg.type}, declared ${m.type}`);
      if (m.optional && !arg.optional)
        problems.push(`${site.where}: ${command.name} argument ${m.name} is required, declared optional`);
    }
    if (site.answer !== null && !UNCHECKED_ANSWERS.has(site.answer)) {
      const expected = command.answer === 'null' ? ['null', 'void'] : [tsTypeOf(command.answer)];
      if (!expected.includes(site.answer))
        problems.push(`${site.where}: ${command.name} answers ${command.answer}, declared ${site.answer}`);
    }
  }

  for (const name of [...needed].sort()) {
    const record = records.get(name);
    const declarations = shapes.get(name) ?? [];
    if (!record) continue;
    if (declarations.length === 0) problems.push(`${name}: not declared by the pages`);
    for (const { where, shape } of declarations) {
      const fields = new Map(record.fields.map((f) => [f.key, f]));
      for (const m of shape.members) {
        const field = fields.get(m.name);
        if (!field) {
          problems.push(`${where}: ${name} has no field ${m.name}`);
          continue;
        }
        const expected = tsTypeOf(field.type, field.nullable);
        if (m.type !== null && m.type !== expected)
          problems.push(`${where}: ${name}.${m.name} is ${expected}, declared ${m.type}`);
      }
      if (!shape.open) {
        for (const f of record.fields)
          if (!shape.members.some((m) => m.name === f.key)) problems.push(`${where}: ${name} lacks the field ${f.key}`);
      }
    }
  }
  return problems;
}
