import '../testing/polyfills';

import { act, fireEvent, renderHook, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import * as brand from '@tessarka/common/brand';
import { userActions } from '../../entities/user';
import { useServiceFixtures } from '../../test/service';
import { MyProfile } from './MyProfile';
import { UserMenu } from '../header/UserMenu';
import i18n from '../../i18n';
import { answerWith, registeredUser, renderShell } from '../../test/renderShell';
import {
  AVATAR_CACHE_INDEX_KEY,
  cachedCopySize,
  generateUrlHash,
  writeAvatarCache,
} from './avatarCache';
import { AvatarImage } from './AvatarImage';
import { AvatarNameField } from './AvatarNameField';
import { circleRadius, clampOffset, initialScale, lowestZoom, stageSize, wheelZoom } from './cropperGeometry';
import { exportCircle } from './ImageCropper';
import { useImageCropper } from './useImageCropper';

class FakeImage {
  static made: FakeImage[] = [];
  crossOrigin = '';
  src = '';
  naturalWidth = 512;
  naturalHeight = 384;
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  constructor() {
    FakeImage.made.push(this);
  }
}

let toDataURL: ReturnType<typeof vi.fn>;
let drawImage: ReturnType<typeof vi.fn>;

beforeEach(() => {
  FakeImage.made = [];
  vi.stubGlobal('Image', FakeImage);
  drawImage = vi.fn();
  toDataURL = vi.fn(() => 'data:image/png;base64,QUJD');
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({ drawImage } as never);
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockImplementation(toDataURL as never);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
});

describe('generateUrlHash', () => {
  it.each([
    ['abc', 'img_22ci'],
    ['', 'img_0'],
    ['https://oss.example.test/avatars/ada.png', `img_${Math.abs(
      Array.from('https://oss.example.test/avatars/ada.png').reduce((h, ch) => (Math.imul(h, 31) + ch.charCodeAt(0)) | 0, 0),
    ).toString(36)}`],
  ])('%s → %s', (text, key) => expect(generateUrlHash(text)).toBe(key));
});

describe('avatar cache', () => {
  it('keeps at most four entries, oldest first, and a fifth evicts the oldest; tsr_ keys stay', () => {
    window.localStorage.setItem('tsr_user_data', '{"value":{}}');
    for (const n of [1, 2, 3, 4, 5]) writeAvatarCache(`img_${n}`, `data:${n}`);
    expect(JSON.parse(window.localStorage.getItem(AVATAR_CACHE_INDEX_KEY)!)).toEqual(['img_2', 'img_3', 'img_4', 'img_5']);
    expect(window.localStorage.getItem('img_1')).toBeNull();
    expect(window.localStorage.getItem('img_5')).toBe('data:5');
    expect(window.localStorage.getItem('tsr_user_data')).toBe('{"value":{}}');
    expect(() => writeAvatarCache('tsr_user_data', 'x')).toThrow();
  });

  it.each([
    [512, 384, 256, 192],
    [100, 80, 100, 80],
    [300, 1200, 64, 256],
  ])('a %i × %i picture is cached at %i × %i', (w, h, cw, ch) => expect(cachedCopySize(w, h)).toEqual({ width: cw, height: ch }));
});

describe('AvatarImage', () => {
  it('a relative path loads from the object store base, an http address unchanged, with CORS asked', () => {
    vi.stubEnv('VITE_OSS_URL', 'https://oss.example.test/');
    const { unmount } = renderShell(<AvatarImage src="avatars/ada.png" />);
    expect(FakeImage.made[0].src).toBe('https://oss.example.test/avatars/ada.png');
    expect(FakeImage.made[0].crossOrigin).toBe('anonymous');
    unmount();
    renderShell(<AvatarImage src="https://cdn.example.test/b.png" />);
    expect(FakeImage.made[1].src).toBe('https://cdn.example.test/b.png');
    vi.unstubAllEnvs();
  });

  it('a loaded picture is cached at most 256 px wide and a second avatar of the same address loads nothing', () => {
    const onSaveSuccess = vi.fn();
    const { unmount } = renderShell(<AvatarImage src="https://cdn.example.test/a.png" onSaveSuccess={onSaveSuccess} />);
    act(() => FakeImage.made[0].onload!());
    expect(onSaveSuccess).toHaveBeenCalledWith('data:image/png;base64,QUJD');
    expect(drawImage).toHaveBeenCalledWith(FakeImage.made[0], 0, 0, 256, 192);
    expect(window.localStorage.getItem(generateUrlHash('https://cdn.example.test/a.png'))).toBe('data:image/png;base64,QUJD');
    unmount();
    renderShell(<AvatarImage src="https://cdn.example.test/a.png" />);
    expect(FakeImage.made).toHaveLength(1);
    expect(screen.getByRole('img', { name: 'avatar' })).toHaveAttribute('src', 'data:image/png;base64,QUJD');
  });

  it('a time-out shows the default avatar and a late load changes nothing', () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onSaveError = vi.fn();
    const onSaveSuccess = vi.fn();
    renderShell(<AvatarImage src="https://slow.example.test/a.png" onSaveError={onSaveError} onSaveSuccess={onSaveSuccess} />);
    act(() => vi.advanceTimersByTime(5000));
    expect(onSaveError).toHaveBeenCalledWith(new Error('Image load timeout after 5000ms'));
    act(() => FakeImage.made[0].onload!());
    expect(onSaveSuccess).not.toHaveBeenCalled();
    expect(document.querySelector('.avatar-default')).not.toBeNull();
    expect(document.querySelector('img')).toBeNull();
  });

  it.each([
    ['a picture without cross-origin permission', 'cors', 'https://nocors.example.test/a.png'],
    ['a full storage', 'quota', 'https://nocors.example.test/a.png'],
  ])('%s is shown by its own address, uncached', (_name, failure, address) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    if (failure === 'cors') toDataURL.mockImplementation(() => {
      throw new DOMException('Tainted canvases may not be exported.', 'SecurityError');
    });
    else vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const onSaveError = vi.fn();
    renderShell(<AvatarImage src={address} onSaveError={onSaveError} />);
    act(() => FakeImage.made[0].onload!());
    expect(onSaveError).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('img', { name: 'avatar' })).toHaveAttribute('src', address);
    vi.mocked(Storage.prototype.setItem).mockRestore?.();
    expect(window.localStorage.getItem(generateUrlHash(address))).toBeNull();
  });

  it('a failed load shows the default avatar', () => {
    const onSaveError = vi.fn();
    renderShell(<AvatarImage src="https://cdn.example.test/missing.png" onSaveError={onSaveError} />);
    act(() => FakeImage.made[0].onerror!());
    expect(onSaveError).toHaveBeenCalledWith(new Error('Failed to load image'));
    expect(document.querySelector('.avatar-default')).not.toBeNull();
  });
});

describe('cropper geometry', () => {
  it('a 2000-px picture on a 1200 × 700 window gives a 735 × 420 stage and r = 190', () => {
    const stage = stageSize({ windowWidth: 1200, windowHeight: 700, naturalWidth: 2000, devicePixelRatio: 1, narrow: false });
    expect(stage.width).toBeCloseTo(735);
    expect(stage.height).toBeCloseTo(420);
    expect(circleRadius(stage)).toBeCloseTo(190);
  });

  it.each([
    [{ windowWidth: 1200, windowHeight: 2000, naturalWidth: 0, devicePixelRatio: 2, narrow: false }, 500],
    [{ windowWidth: 1200, windowHeight: 2000, naturalWidth: 200, devicePixelRatio: 1, narrow: false }, 500],
    [{ windowWidth: 3000, windowHeight: 4000, naturalWidth: 4000, devicePixelRatio: 1, narrow: false }, 1440],
    [{ windowWidth: 400, windowHeight: 2000, naturalWidth: 4000, devicePixelRatio: 1, narrow: true }, 392],
  ])('stage width for %j is %f', (input, width) => expect(stageSize(input).width).toBeCloseTo(width));

  it('wheel zoom never uncovers the circle and never passes 4', () => {
    const natural = { width: 800, height: 400 };
    const r = 190;
    const { baseScale, zoom } = initialScale(r, natural);
    expect(baseScale).toBeCloseTo(0.95);
    expect(zoom).toBeCloseTo(1 + 1.05 - 0.95);
    const lowest = lowestZoom(r, natural, baseScale);
    let z = zoom;
    for (let i = 0; i < 50; i += 1) z = wheelZoom(z, 500, lowest);
    expect(z).toBe(1);
    expect(baseScale * z * natural.height).toBeGreaterThanOrEqual(2 * r);
    for (let i = 0; i < 50; i += 1) z = wheelZoom(z, -500, lowest);
    expect(z).toBe(4);
  });

  it.each([
    [{ x: 500, y: -500 }, { x: 190, y: 0 }],
    [{ x: -10, y: 0 }, { x: -10, y: 0 }],
  ])('offset %j is clamped to %j', (offset, clamped) => {
    const result = clampOffset(offset, { width: 800, height: 400 }, 0.95, 190);
    expect({ x: result.x + 0, y: result.y + 0 }).toEqual(clamped);
  });

  it.each<[string, object | null, Record<string, unknown>, string]>([
    ['no picture', null, {}, 'the picture has not loaded yet'],
    ['no drawing context', {}, { getContext: (): null => null }, 'the canvas gave no 2d context'],
    ['encoding gave nothing', {}, { getContext: (): object => ({ beginPath() {}, arc() {}, clip() {}, drawImage() {} }), toBlob: (cb: (b: Blob | null) => void) => cb(null) }, 'encoding the picture gave nothing'],
  ])('export rejects with %s', async (_name, image, canvas, text) => {
    const make = () => Object.assign({ width: 0, height: 0 }, canvas) as unknown as HTMLCanvasElement;
    await expect(exportCircle(image as HTMLImageElement | null, 100, 1, { x: 0, y: 0 }, make)).rejects.toThrow(text);
  });

  it('the output is a square of side round(2r)', async () => {
    const canvas = { width: 0, height: 0, getContext: () => ({ beginPath() {}, arc() {}, clip() {}, drawImage() {} }), toBlob: (cb: (b: Blob) => void) => cb(new Blob(['x'])) };
    await exportCircle({ naturalWidth: 10, naturalHeight: 10 } as HTMLImageElement, 190.4, 1, { x: 0, y: 0 }, () => canvas as never);
    expect([canvas.width, canvas.height]).toEqual([381, 381]);
  });
});

describe('useImageCropper', () => {
  it('rejects a replaced request, a hidden one, and one shown without a document host later removed', async () => {
    const { result, unmount } = renderHook(() => useImageCropper());
    let first!: Promise<Blob>;
    act(() => {
      first = result.current.show({ file: 'data:image/png;base64,AA' });
    });
    expect(document.getElementById('image-cropper-wrapper')).not.toBeNull();
    let second!: Promise<Blob>;
    act(() => {
      second = result.current.show({});
    });
    await expect(first).rejects.toThrow('Image cropper replaced');
    expect(result.current.visible).toBe(true);
    act(() => result.current.hide());
    await expect(second).rejects.toThrow('Image cropper hidden');
    expect(result.current.visible).toBe(false);
    unmount();
    expect(document.getElementById('image-cropper-wrapper')).toBeNull();
  });
});

describe('the editable avatar', () => {
  it('clicks in the cropper that opens (its title, its margins) ask for no other picture; "Choose Again" does', async () => {
    URL.createObjectURL = vi.fn(() => 'blob:two');
    URL.revokeObjectURL = vi.fn();
    // Each file chooser the page opens; the first one is answered with a picture.
    const chooserInputs: HTMLInputElement[] = [];
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (this: HTMLInputElement) {
      if (this.type !== 'file') return;
      chooserInputs.push(this);
      if (chooserInputs.length > 1) return;
      Object.defineProperty(this, 'files', { value: [new File(['x'], 'two.png', { type: 'image/png' })] });
      this.dispatchEvent(new Event('change'));
    });
    renderShell(<AvatarNameField />, { state: registeredUser() });
    fireEvent.click(screen.getByRole('button', { name: 'avatar' }));
    const dialog = await screen.findByRole('dialog', { name: 'Adjust and Confirm Your Avatar' });
    fireEvent.click(within(dialog).getByText('Adjust and Confirm Your Avatar'));
    fireEvent.click(dialog);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Choose Again' }));
    expect(chooserInputs).toHaveLength(2);
    expect(screen.getByRole('dialog', { name: 'Adjust and Confirm Your Avatar' })).toBeInTheDocument();
  });
});

describe('AvatarNameField rename', () => {
  const service = useServiceFixtures();

  it.each([
    ['blanks only: nothing is sent', '   ', null],
    ['blanks around a name are sent as typed', '  Ada  ', '  Ada  '],
  ])('%s', async (_name, typed, sent) => {
    answerWith(service, 'post', 'auth/user/update', 'user-update');
    answerWith(service, 'get', 'auth/user/info', 'user-info-renamed');
    const onChangeEmail = vi.fn();
    const { store } = renderShell(<AvatarNameField onChangeEmail={onChangeEmail} />, { state: registeredUser() });
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    const input = screen.getByRole('textbox');
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: 'Enter', code: 'Enter', keyCode: 13 });
    if (sent === null) {
      expect(screen.getByRole('button', { name: 'Confirm' })).toBeDisabled();
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(service.requests).toHaveLength(0);
      return;
    }
    await waitFor(() => expect(onChangeEmail).toHaveBeenCalledWith(''));
    expect(JSON.parse(service.requests[0].body)).toEqual({ preferred_username: sent });
    expect(store.getState().user.user).toMatchObject({ preferred_username: '  Ada  ', email: '' });
    expect(await screen.findByText('Username updated successfully')).toBeInTheDocument();
  });

  it('a refused rename keeps the field open and the user unchanged', async () => {
    answerWith(service, 'post', 'auth/user/update', 'user-update-failed');
    const { store } = renderShell(<AvatarNameField />, { state: registeredUser() });
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'New' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(service.requests).toHaveLength(1));
    expect(screen.getByRole('textbox')).toBeInTheDocument();
    expect(store.getState().user.user).toMatchObject({ preferred_username: 'Ada Lovelace' });
  });
});

describe('the profile dialog and the support address', () => {
  it.each([
    ['', 1],
    ['help@tessarka.example', 2],
  ])('support address "%s": %i tab(s)', async (supportEmail, count) => {
    const config = brand.getCurrentBrandConfig();
    vi.spyOn(brand, 'getCurrentBrandConfig').mockReturnValue({ ...config, supportEmail });
    const { store } = renderShell(<MyProfile />, { state: registeredUser() });
    act(() => {
      store.dispatch(userActions.showProfile());
    });
    const shown = await screen.findAllByRole('tab');
    const labels = [i18n.t('userMenu.profile.menuBaseInfo'), i18n.t('userMenu.profile.menAccount')].slice(0, count);
    expect(shown.map((tab) => tab.textContent?.trim())).toEqual(labels);
    if (!supportEmail) return;
    fireEvent.click(shown[1]);
    const mail = await screen.findByRole('link', { name: supportEmail });
    expect(mail).toHaveAttribute('href', `mailto:${supportEmail}`);
  });
});

describe('the profile dialog from the user menu', () => {
  it.each([
    ['en', 'My Account', 'My Profile', 'Close'],
    ['zh', '我的账号', '个人中心', '关闭'],
  ])('(%s) "%s" opens it; its close button closes it', async (language, entry, title, close) => {
    await act(() => i18n.changeLanguage(language));
    try {
      const { store } = renderShell(<UserMenu />, { state: registeredUser() });
      fireEvent.click(screen.getByRole('button', { name: new RegExp(entry) }));
      const dialog = await screen.findByRole('dialog');
      expect(within(dialog).getAllByText(title).length).toBeGreaterThan(0);
      fireEvent.click(within(dialog).getByRole('button', { name: close }));
      await waitFor(() => expect(store.getState().user.showProfile).toBe(false));
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    } finally {
      await act(() => i18n.changeLanguage('en'));
    }
  });
});
