// Where the tests find the repository, the built site and the native tools, and where they write.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const SITE = path.resolve(process.env.LUNAFER_WEB_SITE ?? path.join(REPO, 'build', 'web', 'site'));
export const OUTPUT = path.resolve(
    process.env.LUNAFER_WEB_TEST_OUTPUT ?? path.join(REPO, 'build', 'web', 'test-output'),
);
export const LUNAFERCTL = path.resolve(
    process.env.LUNAFERCTL ?? path.join(REPO, 'build', 'linux', 'app', 'cli', 'lunaferctl'),
);
