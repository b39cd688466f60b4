/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly [name: string]: string | boolean | undefined;
}
